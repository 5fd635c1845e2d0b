#pragma once

#include "ui/settings_adapter.h"

class QWidget;

namespace velkarn {

/// A window's place and size, and a main window's docks and tool bars, in a section of the workspace.
void SaveWindowState(const Workspace& workspace, const xstring& section, const QWidget& window);
/// False, with the window as it was, when nothing usable is stored.
bool RestoreWindowState(const Workspace& workspace, const xstring& section, QWidget& window);

/// The desktop's style decides how a program looks; the value "ApplicationLook" is only kept.
void KeepApplicationLook(const Workspace& workspace);

} // namespace velkarn
