#pragma once

#include "base/xstring.h"
#include "browser/ui/commands/command_target.h"
#include "browser/ui/commands/menu_layout.h"
#include "browser/ui/frame/caption_bar.h"

#include <QWidget>

namespace velkarn::browser {

class CBrowserStatusBar;

/// What fills the main window: the start page, the explorer, or a container or backup. The frame asks these
/// questions after every command and every CMainFrame::UpdateStatusBar, and never during a long call.
class Page : public QWidget, public CommandTarget {
public:
    virtual MenuSet menu_set() const = 0;
    /// Gets a command before the page itself does.
    virtual const CommandTarget* ActiveView() const { return nullptr; }
    virtual CaptionMode caption_mode() const { return CaptionMode::Hidden; }
    /// The bar comes in its no-document state, with an empty message.
    virtual void ShowStatus(CBrowserStatusBar&) const {}
    /// Stands before the program's name in the window's title.
    virtual QString Title() const { return {}; }
    /// The folder on disk that the page shows, if any.
    virtual xstring DiskFolder() const { return {}; }
};

} // namespace velkarn::browser
