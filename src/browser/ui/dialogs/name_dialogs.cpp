#include "browser/ui/dialogs/name_dialogs.h"

#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velkarn::browser {
namespace {

constexpr int kEditCharacters = 44;

/// A picture, a prompt and one line of text.
class NameDialog : public Dialog {
public:
    NameDialog(const char* name, const QString& title, const QString& prompt, const char* icon)
        : Dialog(name, title), edit_(Named(new QLineEdit, "name"))
    {
        QLabel* label = PlainLabel(prompt);
        label->setBuddy(edit_);
        edit_->setMinimumWidth(kEditCharacters * fontMetrics().averageCharWidth());
        QDialogButtonBox* buttons = DialogButtons(this);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ok->setEnabled(false);
        connect(edit_, &QLineEdit::textChanged, this, [this, ok] { ok->setEnabled(!Name().empty()); });

        auto* layout = new QGridLayout(this);
        layout->setHorizontalSpacing(16);
        layout->addWidget(IconLabel(icon), 0, 0, 2, 1);
        layout->addWidget(label, 0, 1);
        layout->addWidget(edit_, 1, 1);
        layout->setRowStretch(2, 1);
        layout->addWidget(buttons, 3, 0, 1, 2);
    }

    std::optional<xstring> Ask(const xstring& proposed)
    {
        edit_->setText(ToQt(proposed));
        edit_->selectAll();
        edit_->setFocus();
        return exec() == Accepted ? std::optional(Name()) : std::nullopt;
    }

protected:
    virtual xstring Name() const { return FromQt(edit_->text()); }

private:
    QLineEdit* edit_;
};

class CContainerNameDialog final : public NameDialog {
public:
    explicit CContainerNameDialog(bool backup)
        : NameDialog("containerNameDialog",
                     Text(backup ? "COMMON.BACKUP_NAME_TITLE" : "COMMON.CONTAINER_NAME_TITLE"),
                     Text(backup ? "COMMON.BACKUP_NAME_PROMPT" : "COMMON.CONTAINER_NAME_PROMPT"),
                     backup ? "backup" : "container")
    {}

    void accept() override
    {
        const xstring problem = CheckNewName(Name()).problem;
        if (problem.empty())
            return NameDialog::accept();
        ShowError(ToQt(problem), Text("ZAD.RENAME_ERROR"));
    }

private:
    xstring Name() const override { return NameDialog::Name().trim_and_collapse(); }
};

} // namespace

std::optional<xstring> AskItemName(const xstring& title, const xstring& name)
{
    return OnGuiThread([&] {
        return NameDialog("itemNameDialog", ToQt(title), Text("BROWSER.ITEM_NAME_PROMPT"), "edit-rename")
            .Ask(name);
    });
}

std::optional<xstring> AskContainerName(const xstring& proposed, StorageKind kind)
{
    return OnGuiThread([&] { return CContainerNameDialog(kind == StorageKind::Backup).Ask(proposed); });
}

} // namespace velkarn::browser
