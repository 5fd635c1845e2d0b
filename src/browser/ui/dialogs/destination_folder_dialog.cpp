#include "browser/ui/dialogs/destination_folder_dialog.h"

#include "browser/core/browser_doc.h"
#include "ui/file_types.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velkarn::browser {
namespace {

/// Gets its children when it is first expanded.
class FolderItem final : public QTreeWidgetItem {
public:
    FolderItem(CEncryptedFolder& folder, const QIcon& icon) : folder_(folder)
    {
        setText(0, ToQt(folder.name()));
        setIcon(0, icon);
        if (!folder.subfolders().empty())
            setChildIndicatorPolicy(ShowIndicator);
    }

    CEncryptedFolder& folder() const { return folder_; }

    void Fill()
    {
        if (childCount() > 0)
            return;
        QList<QTreeWidgetItem*> items;
        for (const auto& subfolder : folder_.subfolders())
            items << new FolderItem(*subfolder, FolderType().icon);
        std::sort(items.begin(), items.end(), [](const QTreeWidgetItem* left, const QTreeWidgetItem* right) {
            return CompareNames(left->text(0), right->text(0)) < 0;
        });
        addChildren(items);
    }

private:
    CEncryptedFolder& folder_;
};

} // namespace

CDestinationFolderDialog::CDestinationFolderDialog(const CBrowserDoc& document)
    : Dialog("destinationFolderDialog", Text("BROWSER.DESTINATION_FOLDER_TITLE")),
      tree_(Named(new QTreeWidget, "folders"))
{
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setRootIsDecorated(document.IsBackup());
    tree_->setToolTip(Text("BROWSER.DESTINATION_FOLDER_TOOLTIP_FOLDER_TREE"));
    connect(tree_, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* item) { static_cast<FolderItem*>(item)->Fill(); });
    for (const auto& target : document.targets())
        tree_->addTopLevelItem(new FolderItem(*target, Icon(document.IsBackup() ? "backup" : "container")));
    if (QTreeWidgetItem* first = tree_->topLevelItem(0)) {
        first->setExpanded(true);
        tree_->setCurrentItem(first);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(Text("BROWSER.DESTINATION_FOLDER_PROMPT")));
    layout->addWidget(tree_);
    layout->addWidget(DialogButtons(this));
    resize(400, 420);
}

CEncryptedFolder* CDestinationFolderDialog::folder() const
{
    const auto* item = static_cast<FolderItem*>(tree_->currentItem());
    return item ? &item->folder() : nullptr;
}

} // namespace velkarn::browser
