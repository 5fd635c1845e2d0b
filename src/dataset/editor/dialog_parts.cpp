#include "dataset/editor/dialog_parts.h"

#include "ui/guard.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QLineEdit>

namespace velkarn::dastrel {

void CheckedDialog::accept()
{
    if (const QString problem = problem_(); !problem.isEmpty())
        return ShowError(problem);
    Dialog::accept();
}

QDialogButtonBox* ButtonsWithHelp(QDialog* dialog, const char16_t* page)
{
    QDialogButtonBox* buttons =
        DialogButtons(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, Guard([page] { ShowHelp(page); }));
    return buttons;
}

void RestrictEdit(QLineEdit* edit, const QString& refused, const char* error_key, QWidget* ok)
{
    const auto enable = [edit, ok] { ok->setEnabled(!edit->text().trimmed().isEmpty()); };
    enable();
    QObject::connect(edit, &QLineEdit::textChanged, ok, enable);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, refused, error_key](const QString& typed) {
        const auto cleaned = [&](QString text) {
            return text.removeIf([&](QChar c) { return refused.contains(c); });
        };
        if (cleaned(typed) == typed)
            return;
        const auto cursor = static_cast<int>(cleaned(typed.left(edit->cursorPosition())).size());
        edit->setText(cleaned(typed));
        edit->setCursorPosition(cursor);
        ShowError(Text(error_key));
    });
}

void RestrictScriptName(QLineEdit* edit, QWidget* ok)
{
    RestrictEdit(edit, kNameSeparators, "DASTREL.ERR_INVALID_DATASET_NAME_CHAR", ok);
}

} // namespace velkarn::dastrel
