#pragma once

#include "ui/dialogs.h"

#include <vector>

class QListWidget;

namespace velkarn::tessaly {

class Page;

/// "settingsDialog", with its pages in the list "pages". OK stores nothing unless every page is in order.
class SettingsDialog : public Dialog {
public:
    SettingsDialog();

    void accept() override;

private:
    QListWidget* list_;
    std::vector<Page*> pages_;
};

} // namespace velkarn::tessaly
