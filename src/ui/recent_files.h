#pragma once

#include "ui/settings_adapter.h"

#include <functional>
#include <vector>

class QMenu;

namespace velkarn {

/// The files last opened, newest first. The list lives in the workspace, so copies of this object agree.
class RecentFiles {
public:
    explicit RecentFiles(Workspace workspace, int capacity = 4);

    std::vector<xstring> paths() const;
    void Add(const xstring& path) const;
    void Remove(const xstring& path) const;

    /// Appends the list to `menu` as the actions "recent1" and up, kept current whenever the menu opens. A
    /// file that has gone is reported and dropped; `open` is guarded.
    void AddToMenu(QMenu* menu, std::function<void(const xstring& path)> open) const;

private:
    void Store(const std::vector<xstring>& list) const;

    Workspace workspace_;
    int capacity_;
};

} // namespace velkarn
