#pragma once

namespace velkarn::browser {

class CMainFrame;

/// Gives the frame the explorer: its page, and the tree "folderTree" for the navigation bar.
void AddExplorer(CMainFrame& frame);

} // namespace velkarn::browser
