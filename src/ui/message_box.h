#pragma once

#include "suite/prompts.h"

#include <QString>

/// Modal boxes over OwnerWindow(), named "messageBox", with buttons "ok", "cancel", "yes" and "no". Texts are
/// plain text; an empty title stands for the program's. Any thread may call these.
namespace velkarn {

void ShowMessage(const QString& text, Severity severity = Severity::Information, const QString& title = {});
void ShowWarning(const QString& text, const QString& title = {});
void ShowError(const QString& text, const QString& title = {});

struct QuestionStyle {
    Severity severity = Severity::Question;
    QString title;
    bool default_no = false; ///< Enter declines, for a question about something that cannot be undone.
    /// Yes when the program itself ends the question for an absent user (DismissTopWindow).
    bool yes_when_dismissed = false;
};

/// Dismissing the box answers Cancel, or No where there is no Cancel.
Answer Ask(const QString& text, Choices choices, const QuestionStyle& style = {});
bool AskYesNo(const QString& text, const QuestionStyle& style = {});
/// OK and Cancel, for a step that the user asked for but may not have meant.
bool AskOkCancel(const QString& text, const QuestionStyle& style = {.severity = Severity::Warning});

/// Shown without waiting, over the main window, and left until the user closes it: dismissing dialogs for an
/// absent user passes it over. Named "lastingMessageBox".
void ShowLastingMessage(const QString& text, Severity severity = Severity::Information,
                        const QString& title = {});

/// Stays on top and comes forward even when the program is not the active one. Threads take turns.
void ShowTopmostErrorBox(const QString& title, const QString& text);

} // namespace velkarn
