#pragma once

#include "ui/dialogs.h"

#include <functional>

class QLineEdit;

/// What Dastrel's dialogs have in common.
namespace velkarn::dastrel {

inline constexpr const char16_t* kDastrelHelpPage = u"Dastrel.htm";
inline constexpr const char16_t* kMasksHelpPage = u"IncludesandExcludes.htm";
/// What no name can hold, and so no mask either.
inline const QString kNameSeparators = QStringLiteral("/") + QChar(u'\0');

/// A dialog whose OK first asks `problem` about what was typed. A problem is shown, and the dialog stays open
/// with the text as it was typed.
class CheckedDialog : public Dialog {
public:
    CheckedDialog(const char* name, const QString& title, std::function<QString()> problem)
        : Dialog(name, title), problem_(std::move(problem))
    {}

    void accept() override;

private:
    std::function<QString()> problem_;
};

/// OK, Cancel, and a Help button that shows `page`.
QDialogButtonBox* ButtonsWithHelp(QDialog* dialog, const char16_t* page);

/// Keeps `refused` characters out of the edit, saying why with the text of `error_key`, and enables `ok` only
/// while the edit holds more than white space.
void RestrictEdit(QLineEdit* edit, const QString& refused, const char* error_key, QWidget* ok);
/// The same for the name of a script.
void RestrictScriptName(QLineEdit* edit, QWidget* ok);

} // namespace velkarn::dastrel
