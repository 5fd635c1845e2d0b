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

/// Marks a question whose answer, when the user is not there to give it, is to accept: for one that would
/// otherwise drop his work.
void MarkAsAcceptedWhenDismissed(QWidget* dialog);
/// Answers for an absent user: closes the open menu and ends the modal dialog on top, accepting it when it
/// is so marked and rejecting it otherwise. A dialog that a long call keeps from input stays, and so do
/// notices unless `notices_too`. Dismissing one dialog may show the next; call again until there is none.
void DismissTopWindow(bool notices_too);

/// Shows, restores, raises and activates the window, as far as the desktop allows.
void ForceForegroundWindow(QWidget* window);

} // namespace velkarn
