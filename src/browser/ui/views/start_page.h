#pragma once

#include "browser/ui/frame/page.h"

class QGridLayout;

namespace velkarn::browser {

/// What the window shows while no container is chosen.
class CEmptyView final : public Page {
public:
    CEmptyView();

    MenuSet menu_set() const override { return MenuSet::NoDocument; }

private:
    void AddChoice(const char* name, const char* icon, const char* button_key, const char* text_key,
                   Command command);

    QGridLayout* choices_;
};

} // namespace velkarn::browser
