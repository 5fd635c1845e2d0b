#include "browser/ui/dialogs/editor_dialogs.h"

#include "browser/core/settings.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace velkarn::browser {
namespace {

constexpr int kEditorPollMilliseconds = 100;
constexpr int kTextWidth = 380;

/// An icon on the left, the widgets beside it and the buttons below.
void LayOut(QDialog& dialog, const char* icon, std::initializer_list<QWidget*> widgets, QWidget* buttons)
{
    auto* grid = new QGridLayout(&dialog);
    grid->setSpacing(12);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setColumnMinimumWidth(1, kTextWidth);
    int row = 0;
    for (QWidget* widget : widgets)
        grid->addWidget(widget, row++, 1);
    grid->addWidget(IconLabel(icon), 0, 0, row, 1, Qt::AlignTop);
    grid->addWidget(buttons, row, 0, 1, 2);
}

class OpenWithDialog final : public Dialog {
public:
    explicit OpenWithDialog(const xstring& file_name)
        : Dialog("openWithDialog", Text("BROWSER.OPEN_WITH_TITLE"))
    {
        list_->setIconSize({24, 24});
        const DesktopPrograms installed;
        const std::vector<const DesktopEntry*> suitable = installed.For(file_name);
        for (const DesktopEntry* entry : suitable)
            Add(*entry)->setFont(BoldListFont());
        for (const DesktopEntry* entry : installed.Listed()) {
            if (std::ranges::count(suitable, entry) == 0)
                Add(*entry);
        }

        QDialogButtonBox* buttons = DialogButtons(this);
        QPushButton* other = buttons->addButton(Text("BROWSER.OPEN_WITH_OTHER"), QDialogButtonBox::ResetRole);
        connect(Named(other, "other"), &QPushButton::clicked, this, Guard([this] { ChooseOther(); }));
        connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        list_->setCurrentRow(0);
        other->setAutoDefault(false);
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!entries_.empty());

        auto* column = new QVBoxLayout(this);
        column->addWidget(WrappedLabel(Text("BROWSER.OPEN_WITH_PROMPT", file_name)));
        column->addWidget(list_);
        column->addWidget(buttons);
        resize(420, 400);
    }

    const DesktopEntry& chosen() const { return entries_.at(list_->currentRow()); }

private:
    QFont BoldListFont() const
    {
        QFont font = list_->font();
        font.setBold(true);
        return font;
    }

    QListWidgetItem* Add(const DesktopEntry& entry)
    {
        entries_.push_back(entry);
        const QIcon fallback = Icon("application-x-executable");
        const QIcon icon =
            entry.icon.startsWith('/') ? QIcon(entry.icon) : QIcon::fromTheme(entry.icon, fallback);
        return new QListWidgetItem(icon, entry.name, list_);
    }

    void ChooseOther()
    {
        if (const auto program = ChooseFileToOpen({Text("BROWSER.OPEN_WITH_TITLE"), {}, u"/usr/bin/", {}})) {
            const QString name = ToQt(*program);
            list_->setCurrentItem(Add({name, {}, {QString(name).replace('%', "%%")}, {}}));
            accept();
        }
    }

    QListWidget* list_ = Named(new QListWidget, "programs");
    std::vector<DesktopEntry> entries_;
};

} // namespace

std::optional<DesktopEntry> QtEditorDialogs::ChooseProgram(const xstring& file_name)
{
    OpenWithDialog dialog(file_name);
    return dialog.exec() == QDialog::Accepted ? std::optional(dialog.chosen()) : std::nullopt;
}

void QtEditorDialogs::WaitForEditors(const std::function<EditorsState()>& state)
{
    Dialog dialog("externalEditorDialog", Text("BROWSER.EXTERNAL_EDITOR_TITLE"));
    QDialogButtonBox* buttons = DialogButtons(&dialog, QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(Text("COMMON.DONE"));
    QLabel* prompt = WrappedLabel(Text("BROWSER.EDITING_PROMPT_1"), "prompt");
    LayOut(dialog, "document-edit", {prompt, WrappedLabel(Text("BROWSER.EDITING_PROMPT_2"))}, buttons);

    QTimer timer;
    timer.callOnTimeout([&] {
        switch (state()) {
        case EditorsState::Running: break;
        case EditorsState::Finished: dialog.accept(); break;
        case EditorsState::HandedOff:
            timer.stop();
            prompt->setText(Text("BROWSER.EDITOR_HANDED_OFF"));
            dialog.layout()->activate();
            break;
        }
    });
    timer.start(kEditorPollMilliseconds);
    dialog.exec();
}

ReencryptAnswer QtEditorDialogs::AskToReencrypt(bool offer_rename)
{
    constexpr int kRename = QDialog::Accepted + 1;
    Dialog dialog("reencryptDialog", Text("BROWSER.TITLE"));
    // Nobody there to answer means the program ends or locks; the edits must not be lost then.
    MarkAsAcceptedWhenDismissed(&dialog);
    auto* never = Named(new QCheckBox(Text("BROWSER.NEVER_SHOW_REENCRYPT_WARNING")), "neverAsk");
    never->setToolTip(Text("BROWSER.TOOLTIP_NEVER_SHOW_REENCRYPT_WARNING"));
    QDialogButtonBox* buttons = DialogButtons(&dialog, QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (offer_rename) {
        auto* rename =
            Named(buttons->addButton(Text("ZAD.BUTTON_RENAME"), QDialogButtonBox::ActionRole), "rename");
        rename->setToolTip(Text("BROWSER.TOOLTIP_REENCRYPT_WARNING_RENAME"));
        QObject::connect(rename, &QPushButton::clicked, &dialog, [&] { dialog.done(kRename); });
    }
    LayOut(dialog, "dialog-question", {WrappedLabel(Text("BROWSER.QUESTION_REENCRYPT")), never}, buttons);
    buttons->button(QDialogButtonBox::Yes)->setDefault(true);
    buttons->button(QDialogButtonBox::Yes)->setFocus();

    const int result = dialog.exec();
    if (result == kRename)
        return ReencryptAnswer::Rename;
    setting::kShowReencryptWarning.Set(!never->isChecked());
    return result == QDialog::Accepted ? ReencryptAnswer::Yes : ReencryptAnswer::No;
}

void QtEditorDialogs::ShowKeptCopies(const xstring& text, Severity severity)
{
    ShowLastingMessage(ToQt(text), severity);
}

} // namespace velkarn::browser
