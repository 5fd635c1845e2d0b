#include "dataset/editor/dataset_dialogs.h"

#include "base/error.h"
#include "dataset/editor/dialog_parts.h"
#include "dataset/lib/dataset_names.h"
#include "ui/file_chooser.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace velkarn::dastrel {
namespace {

using dslib::DatasetFile;

constexpr int kElsewhere = 10;
constexpr QSize kListDialogSize(460, 340);

QIcon IconOf(DatasetFile kind)
{
    return Icon(kind == DatasetFile::BackupScript ? "backup-script" : "fileset-script");
}

QComboBox* NewTypeList()
{
    auto* types = Named(new QComboBox, "type");
    types->addItem(IconOf(DatasetFile::BackupScript), Text("COMMON.ENCRYPTED_BACKUP"));
    types->addItem(IconOf(DatasetFile::FilesetScript), Text("COMMON.ENCRYPTED_FILESET"));
    return types;
}

DatasetFile ChosenType(const QComboBox* types)
{
    return types->currentIndex() == 0 ? DatasetFile::BackupScript : DatasetFile::FilesetScript;
}

/// A folder that cannot be read is reported, and holds nothing.
void ShowScripts(QListWidget* list, DatasetFile kind)
{
    list->clearSelection();
    list->clear();
    QStringList names;
    RunGuarded([&] {
        for (const xstring& name : dslib::ListDatasets(kind))
            names << ToQt(name);
    });
    std::sort(names.begin(), names.end(),
              [](const QString& left, const QString& right) { return CompareNames(left, right) < 0; });
    for (const QString& name : names)
        new QListWidgetItem(IconOf(kind), name, list);
}

bool HasOnlyFilesets()
{
    try {
        return dslib::ListDatasets(DatasetFile::BackupScript).empty() &&
               !dslib::ListDatasets(DatasetFile::FilesetScript).empty();
    } catch (const generic_error&) {
        return false; // ShowScripts reports it.
    }
}

QPushButton* AddElsewhereButton(QDialog& dialog, QDialogButtonBox* buttons, const char* text_key)
{
    QPushButton* button =
        Named(buttons->addButton(Text(text_key), QDialogButtonBox::ActionRole), "elsewhere");
    button->setIcon(Icon("folder"));
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kElsewhere); });
    return button;
}

FileChoice BackupScriptChoice(const QString& title)
{
    return {.title = title, .filters = {{Text("VR.BACKUP_SCRIPTS"), "*.bk"}}, .default_extension = "bk"};
}

} // namespace

std::optional<DatasetFile> AskNewDatasetType()
{
    Dialog dialog("newDatasetDialog", Text("DASTREL.NEW_DATASET_DIALOG_TITLE"));
    auto* form = new QFormLayout(&dialog);
    QComboBox* types = NewTypeList();
    form->addRow(Text("DASTREL.NEW_DATASET_DIALOG_CREATE_NEW"), types);
    form->addRow(ButtonsWithHelp(&dialog, kDastrelHelpPage));
    form->setVerticalSpacing(dialog.fontMetrics().height());
    types->setFocus();
    return dialog.exec() == QDialog::Accepted ? std::optional(ChosenType(types)) : std::nullopt;
}

std::optional<xstring> AskScriptToOpen()
{
    Dialog dialog("openDatasetDialog", Text("DASTREL.OPEN_DATASET_DIALOG_TITLE"));
    auto* form = new QFormLayout(&dialog);
    auto* list = Named(new QListWidget, "scripts");
    QComboBox* types = NewTypeList();
    form->addRow(list);
    form->addRow(Text("DASTREL.DATASET_TYPE"), types);
    QDialogButtonBox* buttons = ButtonsWithHelp(&dialog, kDastrelHelpPage);
    form->addRow(buttons);
    QPushButton* elsewhere = AddElsewhereButton(dialog, buttons, "COMMON.LOAD_FROM");
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);

    const auto show_type = [&] {
        elsewhere->setVisible(ChosenType(types) == DatasetFile::BackupScript);
        ShowScripts(list, ChosenType(types));
    };
    ok->setEnabled(false);
    types->setCurrentIndex(HasOnlyFilesets() ? 1 : 0);
    show_type();
    QObject::connect(types, &QComboBox::currentIndexChanged, list, show_type);
    QObject::connect(list, &QListWidget::itemSelectionChanged, ok,
                     [list, ok] { ok->setEnabled(!list->selectedItems().isEmpty()); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, ok, &QPushButton::click);
    list->setFocus();
    dialog.resize(kListDialogSize);

    switch (dialog.exec()) {
    case QDialog::Accepted:
        return dslib::DatasetPath(ChosenType(types), FromQt(list->selectedItems().front()->text()));
    case kElsewhere: return ChooseFileToOpen(BackupScriptChoice(dialog.windowTitle()));
    default: return std::nullopt;
    }
}

std::optional<xstring> AskWhereToSave(DatasetFile kind, const xstring& name)
{
    const bool backup = kind == DatasetFile::BackupScript;
    auto* edit = Named(new QLineEdit(ToQt(name)), "name");
    CheckedDialog dialog(
        "saveAsDialog",
        Text(backup ? "DASTREL.SAVE_BACKUP_AS_DIALOG_TITLE" : "DASTREL.SAVE_FILESET_AS_DIALOG_TITLE"),
        [kind, edit] { return ToQt(dslib::ScriptNameProblem(kind, FromQt(edit->text()))); });
    auto* form = new QFormLayout(&dialog);
    auto* list = Named(new QListWidget, "scripts");
    form->addRow(list);
    form->addRow(Text("DASTREL.DATASET_NAME"), edit);
    QDialogButtonBox* buttons = ButtonsWithHelp(&dialog, kDastrelHelpPage);
    form->addRow(buttons);
    if (backup)
        AddElsewhereButton(dialog, buttons, "COMMON.SAVE_TO");

    ShowScripts(list, kind);
    RestrictScriptName(edit, buttons->button(QDialogButtonBox::Ok));
    QObject::connect(list, &QListWidget::itemSelectionChanged, edit, [list, edit] {
        for (const QListWidgetItem* item : list->selectedItems())
            edit->setText(item->text());
    });
    edit->selectAll();
    edit->setFocus();
    dialog.resize(kListDialogSize);

    switch (dialog.exec()) {
    case QDialog::Accepted: return dslib::DatasetPath(kind, FromQt(edit->text()).trim_and_collapse());
    case kElsewhere: return ChooseFileToSave(BackupScriptChoice(dialog.windowTitle()));
    default: return std::nullopt;
    }
}

} // namespace velkarn::dastrel
