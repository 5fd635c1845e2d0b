#pragma once

#include "ui/settings_adapter.h"

class QPoint;
class QWidget;

namespace velkarn {

/// A window's place and size, and a main window's docks and tool bars, in a section of the workspace.
void SaveWindowState(const Workspace& workspace, const xstring& section, const QWidget& window);
/// False, with the window as it was, when nothing usable is stored.
bool RestoreWindowState(const Workspace& workspace, const xstring& section, QWidget& window);

/// Puts the top-left corner of the window's frame at `frame_position`, as `pos()` reads it back. A window
/// manager may place a window that is not yet shown by its client area, which would shift it by the frame's
/// size each time that it opens; the place is set once more when the window is first exposed and its frame is
/// known.
void PlaceWindow(QWidget& window, const QPoint& frame_position);

/// The desktop's style decides how a program looks; the value "ApplicationLook" is only kept.
void KeepApplicationLook(const Workspace& workspace);

} // namespace velkarn
