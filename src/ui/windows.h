#pragma once

#include <QString>

class QWidget;

namespace velkarn {

/// The caption of the program's message boxes.
QString ProgramTitle();
void SetProgramTitle(const QString& title);

/// The window that a new dialog belongs over; null when the program shows none.
QWidget* OwnerWindow();

/// Marks a window that only reports on work. It may go at any time, so it never owns a dialog.
void MarkAsNotice(QWidget* window);
bool IsNotice(const QWidget* window);
/// Whether a modal dialog other than `owner` and the notices is waiting for the user.
bool IsAskingOver(const QWidget* owner);

/// Shows, restores, raises and activates the window, as far as the desktop allows.
void ForceForegroundWindow(QWidget* window);

} // namespace velkarn
