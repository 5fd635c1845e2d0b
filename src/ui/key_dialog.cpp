#include "ui/key_dialog.h"

#include "base/error.h"
#include "base/path.h"
#include "base/system.h"
#include "keys/server/client.h"
#include "keys/server/hand_over.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "ui/icons.h"
#include "ui/key_file_field.h"
#include "ui/password_control.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace velkarn {
namespace {

constexpr int kWidthInCharacters = 96;
constexpr int kSubjectInCharacters = 64;
constexpr int kProblemIconSize = 16;

const char* IconOf(KeySource source)
{
    switch (source) {
    case KeySource::Password: return "key-password";
    case KeySource::Yubikey: return "key-yubikey";
    case KeySource::KeyFile:
    case KeySource::AnyFile: return "key-file";
    default: return "key-composite";
    }
}

/// It serves other programs only, so the dialog for its own database has nothing to expect from it.
bool CellarinCanServe()
{
    return key_server::IsCellarinRunning() && GetFileName(GetProgramPath()) != key_server::kServerProgram;
}

QWidget* Row(std::initializer_list<QWidget*> widgets, QWidget* stretched)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    for (QWidget* widget : widgets)
        layout->addWidget(widget, widget == stretched);
    row->setFocusProxy(stretched);
    return row;
}

class KeyDialog final : public Dialog {
public:
    explicit KeyDialog(const KeyQuestion& question)
        : Dialog("keyDialog", Text("KM.TITLE")), question_(question)
    {
        AddSourceRow();
        AddPasswordRows();
        AddFileRow();
        LayOut();
        if (question.accepts_references)
            ListenToCellarin();
        UpdateRows();
        (NeedsPassword(source()) ? static_cast<QWidget*>(password_) : file_)->setFocus();
    }

    KeyChoice choice() const
    {
        return {.source = source(),
                .password = NeedsPassword(source()) ? FromQt(password_->text()) : xstring(),
                .file = NeedsFile(source()) ? file_->path() : xstring(),
                .reference = password_->reference(),
                .retry = retry_};
    }

    void accept() override
    {
        QString problem = ToQt(CheckKeyChoice(question_, choice()));
        if (problem.isEmpty() && NeedsReentry() && reenter_->text() != password_->text()) {
            problem = Text("KM.ERR_PASSWORDS_DIFFER");
            reenter_->selectAll();
            reenter_->setFocus();
        }
        if (problem.isEmpty())
            QDialog::accept();
        else
            ShowProblem(problem);
    }

private:
    KeySource source() const
    {
        return question_.sources.at(static_cast<std::size_t>(source_->currentIndex()));
    }

    bool NeedsReentry() const
    {
        return question_.new_key && NeedsPassword(source()) && !password_->reference() &&
               (question_.always_reenter || !show_->isChecked());
    }

    /// A password that the settings keep shown is typed once, unless they ask for it twice.
    bool MayNeedReentry() const
    {
        return question_.new_key && (question_.always_reenter || !question_.password_shown.value_or(false));
    }

    void AddSourceRow()
    {
        for (const KeySource offered : question_.sources)
            source_->addItem(Icon(IconOf(offered)), ToQt(KeySourceText(offered)));
        form_->addRow(Text("KM.SOURCE"), source_);
        connect(source_, &QComboBox::currentIndexChanged, this, [this] {
            if (source() != KeySource::Password)
                password_->SetReference(std::nullopt);
            UpdateRows();
        });
    }

    void AddPasswordRows()
    {
        show_->setChecked(question_.password_shown.value_or(false));
        form_->addRow(Text("KM.PASSWORD"), password_);
        form_->addRow(Text("KM.REENTER"), reenter_);
        form_->addRow(QString(), show_);
        connect(show_, &QCheckBox::toggled, this, [this] { UpdateRows(); });
        for (QLineEdit* edit : {static_cast<QLineEdit*>(password_), reenter_})
            connect(edit, &QLineEdit::textEdited, this, &KeyDialog::ForgetProblem);
    }

    void AddFileRow()
    {
        file_ =
            new KeyFileField(question_, {.edited = [this] { ForgetProblem(); },
                                         .problem = [this](const QString& problem) { ShowProblem(problem); },
                                         .created = [this](const xstring& path) { ShowCreated(path); }});
        form_->addRow(Text("KM.KEY_FILE"), file_);
    }

    /// A long file name has no blank at which the label could wrap it.
    QString Heading() const
    {
        const int room = kSubjectInCharacters * fontMetrics().averageCharWidth();
        KeyQuestion shortened = question_;
        shortened.subject = FromQt(fontMetrics().elidedText(ToQt(question_.subject), Qt::ElideMiddle, room));
        return ToQt(KeyQuestionText(shortened));
    }

    void LayOut()
    {
        auto* column = new QVBoxLayout;
        column->addWidget(BoldFont(WrappedLabel(Heading(), "question")));
        if (question_.new_key)
            column->addWidget(WrappedLabel(Text("KM.NEW_KEY_WARNING")));
        column->addSpacing(fontMetrics().height() / 2);
        column->addLayout(form_);
        column->addWidget(hint_);
        column->addWidget(problem_row_);
        column->addStretch();

        auto* body = new QHBoxLayout;
        body->addWidget(IconLabel("key"), 0, Qt::AlignTop);
        body->addSpacing(fontMetrics().height() / 2);
        body->addLayout(column, 1);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(body, 1);
        layout->addSpacing(fontMetrics().height() / 2);
        layout->addWidget(DialogButtons(this));
        setMinimumWidth(kWidthInCharacters * fontMetrics().averageCharWidth());
        resize(minimumWidth(), 0);
    }

    void ListenToCellarin()
    {
        password_->AcceptReferences([this] {
            if (password_->reference()) {
                source_->setCurrentIndex(0);
                password_->setFocus();
            }
            UpdateRows();
        });
        try {
            cellarin_started_.emplace(key_server::kActivatedBroadcast,
                                      [this](const platform::Datagram&) { OnCellarinStarted(); });
        } catch (const generic_error&) {
            // The dialog works without that news.
        }
    }

    void OnCellarinStarted()
    {
        // The server may know an existing key, but what the user has begun to enter is not thrown away for
        // that.
        if (!question_.new_key && password_->text().isEmpty() && source() == KeySource::Password) {
            retry_ = true;
            accept();
        } else {
            UpdateRows();
        }
    }

    void UpdateRows()
    {
        const bool with_password = NeedsPassword(source());
        form_->setRowVisible(source_, question_.sources.size() > 1);
        form_->setRowVisible(password_, with_password);
        form_->setRowVisible(reenter_, with_password && MayNeedReentry());
        form_->setRowVisible(show_, with_password && !question_.password_shown);
        form_->setRowVisible(file_, NeedsFile(source()));
        file_->SetSource(source());
        reenter_->setEnabled(NeedsReentry());
        for (QLineEdit* edit : {static_cast<QLineEdit*>(password_), reenter_}) {
            edit->setEchoMode(show_->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
            edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhSensitiveData |
                                      Qt::ImhNoPredictiveText);
        }
        hint_->setText(Hint());
        hint_->setHidden(hint_->text().isEmpty());
        ShowProblem({});
    }

    QString Hint() const
    {
        if (NeedsYubikey(source()))
            return Text("KM.YUBIKEY_HINT");
        if (NeedsPassword(source()) && question_.ignores_case)
            return Text("KM.IGNORES_CASE");
        if (source() == KeySource::Password && question_.accepts_references && CellarinCanServe())
            return Text("KM.CELLARIN_HINT");
        return {};
    }

    void ShowProblem(const QString& problem)
    {
        problem_->setText(problem);
        problem_row_->setHidden(problem.isEmpty());
        problem_row_->updateGeometry();
        FitHeight();
    }

    /// What was said of the old answer would stand beside the new one.
    void ForgetProblem()
    {
        if (!problem_row_->isHidden())
            ShowProblem({});
    }

    void FitHeight()
    {
        form_->invalidate();
        layout()->activate();
        setFixedHeight(layout()->totalHeightForWidth(width()));
    }

    void resizeEvent(QResizeEvent* event) override
    {
        Dialog::resizeEvent(event);
        FitHeight();
    }

    void ShowCreated(const xstring& path)
    {
        hint_->setText(Text("KM.KEY_FILE_CREATED", path));
        hint_->show();
        ShowProblem({});
    }

    const KeyQuestion& question_;
    QFormLayout* form_ = new QFormLayout;
    QComboBox* source_ = Named(new QComboBox, "source");
    PasswordControl* password_ = new PasswordControl;
    QLineEdit* reenter_ = Named(new QLineEdit, "reenter");
    QCheckBox* show_ = Named(new QCheckBox(Text("KM.SHOW_PASSWORD")), "show");
    KeyFileField* file_ = nullptr;
    QLabel* hint_ = WrappedLabel({}, "hint");
    QLabel* problem_ = WrappedLabel({}, "problem");
    QWidget* problem_row_ = Row({IconLabel("dialog-error", kProblemIconSize), problem_}, problem_);
    std::optional<BroadcastWatcher> cellarin_started_;
    bool retry_ = false;
};

} // namespace

std::optional<KeyChoice> QtKeyPrompts::AskKey(const KeyQuestion& question)
{
    // Where the raw bytes of a file are the key, the file dialog is the whole question. A file-based key
    // of an older storage is asked for like any other key, in the key dialog.
    if (question.raw_binary) {
        const std::optional<xstring> file = ChooseFileToOpen({.title = Text("BROWSER.SELECT_RAW_BINARY")});
        if (!file)
            return std::nullopt;
        return KeyChoice{.source = KeySource::AnyFile, .file = *file};
    }
    return OnGuiThread([&]() -> std::optional<KeyChoice> {
        KeyDialog dialog(question);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.choice();
    });
}

} // namespace velkarn
