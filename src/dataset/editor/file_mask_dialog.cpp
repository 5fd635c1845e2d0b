#include "dataset/editor/file_mask_dialog.h"

#include "dataset/editor/dialog_parts.h"
#include "dataset/lib/dataset_names.h"
#include "ui/file_types.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkarn::dastrel {
namespace {

constexpr QSize kDialogSize(460, 440);
constexpr int kExtensionColumnWidth = 130;

/// There are over a thousand, so each looks its type up only when it is shown.
class ExtensionItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DecorationRole)
            return Type().icon;
        if (column == 1 && role == Qt::DisplayRole)
            return Type().name;
        return QTreeWidgetItem::data(column, role);
    }

private:
    const FileType& Type() const { return FileTypeOf('a' + text(0)); }
};

QStringList KnownExtensions()
{
    QStringList extensions;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes())
        for (const QString& suffix : type.suffixes())
            if (!suffix.contains('['))
                extensions << '.' + suffix.toLower();
    extensions.sort();
    extensions.removeDuplicates();
    return extensions;
}

QTreeWidget* NewExtensionList()
{
    auto* list = Named(new QTreeWidget, "extensions");
    list->setHeaderLabels({Text("COMMON.COL_EXTENSION"), Text("COMMON.COL_TYPE")});
    list->setColumnWidth(0, kExtensionColumnWidth);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    for (const QString& extension : KnownExtensions())
        new ExtensionItem(list, QStringList{extension});
    return list;
}

} // namespace

std::optional<xstring> AskFileMask(const xstring& mask)
{
    auto* edit = Named(new QLineEdit(ToQt(mask)), "mask");
    CheckedDialog dialog("fileMaskDialog", Text("DASTREL.FILE_MASK_DIALOG"),
                         [edit] { return ToQt(dslib::MaskProblem(FromQt(edit->text()))); });
    auto* layout = new QVBoxLayout(&dialog);
    QTreeWidget* list = NewExtensionList();
    layout->addWidget(WrappedLabel(Text("DASTREL.FILE_MASK_PROMPT")));
    layout->addWidget(edit);
    layout->addWidget(list);
    QDialogButtonBox* buttons = ButtonsWithHelp(&dialog, kMasksHelpPage);
    layout->addWidget(buttons);

    RestrictEdit(edit, kNameSeparators, "DASTREL.ERR_INVALID_MASK_CHAR",
                 buttons->button(QDialogButtonBox::Ok));
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, edit, [edit, list] {
        for (const QTreeWidgetItem* item : list->selectedItems())
            edit->setText(item->text(0));
    });
    edit->setFocus();
    dialog.resize(kDialogSize);
    return dialog.exec() == QDialog::Accepted ? std::optional(FromQt(edit->text())) : std::nullopt;
}

} // namespace velkarn::dastrel
