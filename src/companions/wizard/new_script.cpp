#include "companions/wizard/new_script.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "dataset/editor/dialog_parts.h"
#include "dataset/editor/instance_names.h"
#include "dataset/lib/dataset_names.h"
#include "dataset/lib/script.h"
#include "suite/folders.h"
#include "suite/velkarn_error.h"
#include "ui/message_box.h"
#include "ui/single_instance.h"
#include "ui/text.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace velkarn::wizard {
namespace {

using dslib::DatasetFile;

constexpr int kWidthInCharacters = 70;

xstring WriteEmptyScript(DatasetFile kind, const xstring& name)
{
    const xstring path = dslib::DatasetPath(kind, name);
    if (PathExists(path))
        throw velkarn_error("WIZARD.ERR_NAME_TAKEN", path);
    if (kind == DatasetFile::BackupScript) {
        dslib::backup_job job{.naming = dslib::naming::name_date};
        dslib::WriteBackupScript(path, job, {});
        return path;
    }
    // An encrypted fileset has no script beside it, and needs that name back when it is decrypted.
    const xstring encrypted = dslib::DatasetPath(DatasetFile::EncryptedFileset, name);
    if (PathExists(encrypted))
        throw velkarn_error("WIZARD.ERR_NAME_TAKEN", encrypted);
    dslib::WriteFilesetScript(path, {});
    return path;
}

QString Title(std::optional<DatasetFile> kind)
{
    return Text(!kind                               ? "WIZARD.TITLE"
                : kind == DatasetFile::BackupScript ? "COMMON.NEW_BACKUP"
                                                    : "COMMON.NEW_FILESET");
}

class NewScriptDialog : public Dialog {
public:
    explicit NewScriptDialog(std::optional<DatasetFile> kind)
        : Dialog("newScriptDialog", Title(kind)), kind_(kind.value_or(DatasetFile::BackupScript)),
          form_(new QFormLayout), name_(Named(new QLineEdit, "name"))
    {
        if (kind != DatasetFile::FilesetScript)
            AddKind(DatasetFile::BackupScript, !kind);
        if (kind != DatasetFile::BackupScript)
            AddKind(DatasetFile::FilesetScript, !kind);
        form_->addRow(Text("DASTREL.DATASET_NAME"), name_);
        form_->addRow(WrappedLabel(Text("WIZARD.NEXT_STEP")));
        form_->setVerticalSpacing(fontMetrics().height() * 2 / 3);

        QDialogButtonBox* buttons = dastrel::ButtonsWithHelp(this, dastrel::kDastrelHelpPage);
        dastrel::RestrictScriptName(name_, buttons->button(QDialogButtonBox::Ok));

        auto* layout = new QGridLayout(this);
        layout->setSpacing(fontMetrics().height());
        layout->addWidget(IconLabel("velkarn-wizard"), 0, 0, Qt::AlignTop);
        layout->addLayout(form_, 0, 1);
        layout->addWidget(buttons, 1, 0, 1, 2);
        FitToWrappedText(*this, kWidthInCharacters * fontMetrics().averageCharWidth());
        name_->setFocus();
    }

    const xstring& script() const { return script_; }

    void accept() override
    {
        name_->selectAll();
        if (const xstring problem = dslib::ScriptNameProblem(kind_, FromQt(name_->text())); !problem.empty())
            return ShowError(ToQt(problem));
        script_ = WriteEmptyScript(kind_, FromQt(name_->text()).trim_and_collapse());
        Dialog::accept();
    }

private:
    void AddKind(DatasetFile kind, bool as_choice)
    {
        const bool backup = kind == DatasetFile::BackupScript;
        if (as_choice) {
            auto* button = BoldFont(new QRadioButton(Text(backup ? "WIZARD.BACKUP" : "WIZARD.FILESET")));
            Named(button, backup ? "backup" : "fileset")->setChecked(kind == kind_);
            connect(button, &QRadioButton::toggled, this, [this, kind](bool on) {
                if (on)
                    kind_ = kind;
            });
            form_->addRow(button);
        }
        form_->addRow(WrappedLabel(Text(backup ? "WIZARD.ABOUT_BACKUP" : "WIZARD.ABOUT_FILESET")));
    }

    DatasetFile kind_;
    QFormLayout* form_;
    QLineEdit* name_;
    xstring script_;
};

} // namespace

std::optional<DatasetFile> ParseKind(const std::vector<xstring>& arguments)
{
    if (arguments.empty())
        return std::nullopt;
    const xstring_nocase word(arguments.front());
    if (arguments.size() == 1 && word.compare(u"NewBackup") == 0)
        return DatasetFile::BackupScript;
    if (arguments.size() == 1 && word.compare(u"NewFileset") == 0)
        return DatasetFile::FilesetScript;
    throw velkarn_error("WIZARD.USAGE");
}

std::optional<xstring> CreateScript(std::optional<DatasetFile> kind)
{
    NewScriptDialog dialog(kind);
    return dialog.exec() == QDialog::Accepted ? std::optional(dialog.script()) : std::nullopt;
}

void OpenInEditor(const xstring& script)
{
    // A Dastrel that runs already only comes forward, and opens nothing.
    if (!SingleInstance(dastrel::kInstanceLock, dastrel::kActivateMessage).Claim())
        ShowMessage(Text("WIZARD.EDITOR_RUNNING", GetFileBaseName(script)));
    if (!RunProgram(GetProgramDir() + u"Dastrel", {script}))
        throw velkarn_error("WIZARD.ERR_NO_EDITOR", script);
}

} // namespace velkarn::wizard
