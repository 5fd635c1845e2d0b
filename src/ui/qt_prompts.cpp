#include "ui/qt_prompts.h"

#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/plain_words.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velkarn {
namespace {

constexpr int kWidthInCharacters = 70;
constexpr int kButtonsInRow = 3;
constexpr int kGap = 12;

/// An icon with a column of texts beside it, above the buttons.
class PromptDialog : public Dialog {
public:
    PromptDialog(const char* name, const QString& title, const char* icon) : Dialog(name, title)
    {
        auto* top = new QHBoxLayout;
        top->setSpacing(kGap);
        top->addWidget(IconLabel(icon), 0, Qt::AlignTop);
        top->addLayout(texts_, 1);
        texts_->setSpacing(kGap / 3);
        rows_->addLayout(top);
        rows_->addStretch();
        rows_->addSpacing(kGap / 2);
        rows_->addStrut(kWidthInCharacters * fontMetrics().averageCharWidth());
    }

protected:
    QVBoxLayout* rows_ = new QVBoxLayout(this);
    QVBoxLayout* texts_ = new QVBoxLayout;
};

void GiveMnemonics(const QList<QAbstractButton*>& buttons)
{
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text();
    texts = WithMnemonics(texts);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(texts[i]);
}

class ErrorBox final : public PromptDialog {
public:
    ErrorBox(const QString& object, const QString& error)
        : PromptDialog("errorBox", Text("ZAD.ERROR_TITLE"), "dialog-error")
    {
        texts_->addWidget(WrappedLabel(Text("ZAD.ERROR_MESSAGE")));
        texts_->addWidget(BoldFont(new ElidedLabel(object, "object")));
        texts_->addSpacing(kGap / 2);
        texts_->addWidget(WrappedLabel(InPlainWords(error), "error"));

        rows_->addWidget(buttons_);
        Add("ignore", "ZAD.BUTTON_IGNORE", QDialogButtonBox::AcceptRole, ErrorAnswer::Ignore);
        Add("ignoreAll", "ZAD.BUTTON_IGNORE_ALL", QDialogButtonBox::AcceptRole, ErrorAnswer::IgnoreAll);
        QPushButton* abort =
            Add("abort", "ZAD.BUTTON_ABORT", QDialogButtonBox::RejectRole, ErrorAnswer::Abort);
        abort->setDefault(true);
        abort->setFocus();
        GiveMnemonics(buttons_->buttons());
    }

    ErrorAnswer answer = ErrorAnswer::Abort;

private:
    QPushButton* Add(const char* name, const char* key, QDialogButtonBox::ButtonRole role,
                     ErrorAnswer meaning)
    {
        QPushButton* button = Named(buttons_->addButton(Text(key), role), name);
        connect(button, &QPushButton::clicked, this, [this, meaning] {
            answer = meaning;
            accept();
        });
        return button;
    }

    QDialogButtonBox* buttons_ = new QDialogButtonBox;
};

class ReplaceDialog final : public PromptDialog {
public:
    explicit ReplaceDialog(const ReplaceQuestion& question)
        : PromptDialog("replaceDialog", ToQt(question.title), "dialog-question")
    {
        AddFile(question.line1, "line1", question.info1, "info1");
        if (!question.line2.empty()) {
            texts_->addSpacing(kGap / 2);
            AddFile(question.line2, "line2", question.info2, "info2");
        }

        auto* grid = new QGridLayout;
        rows_->addLayout(grid);
        for (int column = 0; column < kButtonsInRow; ++column)
            grid->setColumnStretch(column, 1);
        int place = 0;
        for (const ReplaceButton kind : question.buttons) {
            if (kind != ReplaceButton::None)
                grid->addWidget(NewButton(kind), place / kButtonsInRow, place % kButtonsInRow);
            ++place;
        }
        GiveMnemonics(findChildren<QAbstractButton*>());
    }

    ReplaceButton answer = ReplaceButton::Cancel;

private:
    void AddFile(const xstring& line, const char* line_name, const xstring& info, const char* info_name)
    {
        auto* details = new ElidedLabel(ToQt(info), info_name);
        details->setContentsMargins(2 * kGap, 0, 0, 0);
        texts_->addWidget(new ElidedLabel(ToQt(line), line_name));
        texts_->addWidget(details);
    }

    QPushButton* NewButton(ReplaceButton kind)
    {
        static constexpr const char* kNames[] = {
            "",          "replace", "replaceAll", "rename", "replaceOlder", "replaceAllOlder",
            "versioned", "skip",    "skipAll",    "cancel"};
        auto* button = Named(new QPushButton(ToQt(ButtonText(kind))), kNames[static_cast<int>(kind)]);
        // A stray Enter, left over from the key prompt, must not overwrite a file.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, kind] {
            answer = kind;
            accept();
        });
        return button;
    }
};

class RenameDialog final : public PromptDialog {
public:
    explicit RenameDialog(const QString& name)
        : PromptDialog("renameDialog", Text("ZAD.RENAME_TITLE"), "edit-rename"),
          edit_(Named(new QLineEdit(name), "name"))
    {
        QLabel* label = PlainLabel(Text("UI.NEW_NAME"));
        label->setBuddy(edit_);
        texts_->addWidget(label);
        texts_->addWidget(edit_);
        rows_->addWidget(DialogButtons(this));
        const qsizetype dot = name.lastIndexOf('.');
        edit_->setSelection(0, static_cast<int>(dot > 0 ? dot : name.size()));
        edit_->setFocus();
    }

    void accept() override
    {
        const CheckedName checked = CheckNewName(FromQt(edit_->text()));
        if (!checked.problem.empty()) {
            ShowError(ToQt(checked.problem), Text("ZAD.RENAME_ERROR"));
            edit_->setFocus();
            return;
        }
        answer = checked.name;
        QDialog::accept();
    }

    std::optional<xstring> answer;

private:
    QLineEdit* edit_;
};

template <class Prompt, class... Arguments>
auto AnswerOf(const Arguments&... arguments)
{
    return OnGuiThread([&] {
        Prompt prompt(arguments...);
        prompt.exec();
        return prompt.answer;
    });
}

} // namespace

void QtPrompts::ShowMessage(const xstring& title, const xstring& text, Severity severity)
{
    velkarn::ShowMessage(ToQt(text), severity, ToQt(title));
}

Answer QtPrompts::AskQuestion(const xstring& title, const xstring& text, Choices choices, Severity severity)
{
    return Ask(ToQt(text), choices, {severity, ToQt(title)});
}

Answer QtPrompts::AskToKeepWork(const xstring& title, const xstring& text, Severity severity)
{
    return Ask(ToQt(text), Choices::YesNo,
               {.severity = severity, .title = ToQt(title), .yes_when_dismissed = true});
}

ErrorAnswer QtPrompts::AskAboutError(const xstring& object, const xstring& error)
{
    return AnswerOf<ErrorBox>(ToQt(object), ToQt(error));
}

ReplaceButton QtPrompts::AskReplace(const ReplaceQuestion& question)
{
    return AnswerOf<ReplaceDialog>(question);
}

std::optional<xstring> QtPrompts::AskNewName(const xstring& name)
{
    return AnswerOf<RenameDialog>(ToQt(name));
}

} // namespace velkarn
