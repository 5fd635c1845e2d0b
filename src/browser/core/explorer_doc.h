#pragma once

#include "base/xstring.h"

#include <functional>

namespace velkarn::browser {

/// The folder that the explorer shows. The empty path is the desktop, the node above all places.
class CExplorerDoc {
public:
    const xstring& folder() const { return folder_; }
    /// Remembers the folder for the next run, as the settings say.
    void SetFolder(const xstring& folder);
    /// The folder of the last run, if it is still there; in a portable installation, the program's volume.
    void SelectInitialFolder();
    bool CanGoToParent() const { return !folder_.empty(); }
    void OnViewParentFolder();

    /// Listeners are kept for as long as the document lives.
    void OnFolderChanged(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

private:
    xstring folder_;
    std::vector<std::function<void()>> listeners_;
};

} // namespace velkarn::browser
