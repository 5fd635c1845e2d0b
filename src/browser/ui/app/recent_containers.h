#pragma once

#include "base/xstring.h"

#include <set>

namespace velkarn::browser {

/// Every container that was opened or created while "Remember Recent" was on, in the order of the paths.
class RecentContainers {
public:
    /// Reads the stored paths whose files still exist, while "Remember Recent" is on.
    RecentContainers();

    const std::set<xstring>& paths() const { return paths_; }
    void Add(const xstring& path);
    void Clear() { paths_.clear(); }
    /// Stores an empty list while "Remember Recent" is off.
    void Save() const;

private:
    std::set<xstring> paths_;
};

/// Enters the file in the desktop's list of recent files, if the settings allow that.
void AddToDesktopRecentList(const xstring& path);

} // namespace velkarn::browser
