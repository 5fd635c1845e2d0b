#include "browser/ui/views/browser_tree.h"

#include "browser/core/backup_doc.h"
#include "browser/core/file_data_source.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/list/file_drag.h"
#include "browser/ui/views/document_drop.h"
#include "ui/file_types.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>

namespace velkarn::browser {
namespace {

class FolderItem final : public QTreeWidgetItem {
public:
    explicit FolderItem(CEncryptedFolder& folder) : folder_(folder) {}

    static CEncryptedFolder* FolderOf(const QTreeWidgetItem* item)
    {
        return item ? &static_cast<const FolderItem*>(item)->folder_ : nullptr;
    }

private:
    CEncryptedFolder& folder_;
};

QIcon IconOf(const CEncryptedFolder& folder)
{
    if (folder.parent())
        return FolderType().icon;
    return Icon(folder.document().IsBackup() ? "backup" : "container");
}

void SetBranchExpanded(QTreeWidgetItem& item, bool expanded)
{
    for (int child = 0; child < item.childCount(); ++child)
        SetBranchExpanded(*item.child(child), expanded);
    item.setExpanded(expanded);
}

} // namespace

CBrowserTree::CBrowserTree(CBrowserDoc& document) : document_(document)
{
    setObjectName("tree");
    setHeaderHidden(true);
    setFrameShape(NoFrame);
    setUniformRowHeights(true);
    setDragEnabled(true);
    setRootIsDecorated(document.IsBackup());

    connect(this, &QTreeWidget::currentItemChanged, this, Guard([this] {
                if (CEncryptedFolder* folder = FolderItem::FolderOf(currentItem()))
                    document_.SetCurrentFolder(*folder);
            }));
    AcceptDropsInto(document, viewport(),
                    [this](const QPoint& point) { return FolderItem::FolderOf(itemAt(point)); });
    BindCommands();
}

CBrowserTree::~CBrowserTree()
{
    blockSignals(true);
}

void CBrowserTree::BindCommands()
{
    const auto folder = [this] { return document_.current_folder(); };
    const auto has_folder = [folder] { return folder() != nullptr; };
    const auto can_edit = [this, folder] { return folder() && document_.CanEdit(*folder()); };
    Bind(
        Command::Decrypt, [this] { Decrypt(); }, has_folder);
    Bind(
        Command::Rename, [this, folder] { document_.RenameItem(*folder()); }, can_edit);
    Bind(
        Command::Delete, [this, folder] { document_.DeleteItems({folder()}); }, can_edit);
    Bind(
        Command::Move, [this, folder] { document_.MoveItems({folder()}); }, can_edit);
    Bind(
        Command::Comment, [this, folder] { document_.EditComment(*folder()); },
        [this, folder] { return folder() && document_.CanComment(*folder()); });
    Bind(
        Command::Expand, [this] { ToggleBranch(); },
        [folder] { return folder() && !folder()->subfolders().empty(); });
    Bind(
        Command::Copy,
        [folder] { QGuiApplication::clipboard()->setMimeData(CreateFileDataSource({folder()})); },
        [folder] { return folder() && folder()->parent(); });
    if (auto* backup = dynamic_cast<CBackupDoc*>(&document_)) {
        Bind(
            Command::Restore, [this, backup] { backup->RestoreItems(ChosenObjects()); }, has_folder);
        Bind(
            Command::RestoreTo, [this] { Decrypt(); }, has_folder);
    }
}

QTreeWidgetItem* CBrowserTree::NewBranch(CEncryptedFolder& folder)
{
    QTreeWidgetItem* item = new FolderItem(folder);
    item->setText(0, ToQt(folder.name()));
    item->setToolTip(0, PlainToolTip(ToQt(folder.GetTipText(true))));
    item->setIcon(0, IconOf(folder));
    items_[&folder] = item;

    QList<QTreeWidgetItem*> children;
    for (const auto& subfolder : folder.subfolders())
        children << NewBranch(*subfolder);
    std::sort(children.begin(), children.end(),
              [](const QTreeWidgetItem* left, const QTreeWidgetItem* right) {
                  return CompareNames(left->text(0), right->text(0)) < 0;
              });
    item->addChildren(children);
    return item;
}

void CBrowserTree::Rebuild()
{
    std::unordered_map<const CEncryptedFolder*, bool> was_expanded;
    for (const auto& [folder, item] : items_)
        was_expanded[folder] = item->isExpanded();
    const int position = verticalScrollBar()->value();

    const QSignalBlocker quiet(this);
    Clear();
    for (const auto& target : document_.targets())
        addTopLevelItem(NewBranch(*target));
    if (was_expanded.empty() && topLevelItemCount() > 0)
        topLevelItem(0)->setExpanded(true);
    for (const auto& [folder, item] : items_) {
        const auto known = was_expanded.find(folder);
        if (known != was_expanded.end() && known->second)
            item->setExpanded(true);
        else if (known == was_expanded.end() && was_expanded.contains(folder->parent()))
            item->parent()->setExpanded(true);
    }
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(position);
    SelectCurrentFolder();
}

void CBrowserTree::SelectCurrentFolder()
{
    const QSignalBlocker quiet(this);
    if (const auto found = items_.find(document_.current_folder()); found != items_.end()) {
        setCurrentItem(found->second);
        scrollToItem(found->second);
    }
}

void CBrowserTree::Clear()
{
    const QSignalBlocker quiet(this);
    items_.clear();
    clear();
}

Objects CBrowserTree::ChosenObjects() const
{
    CEncryptedFolder* folder = document_.current_folder();
    return folder->parent() ? Objects{folder} : folder->Children();
}

void CBrowserTree::Decrypt()
{
    const CEncryptedFolder* folder = document_.current_folder();
    document_.DecryptItems(ChosenObjects(), folder->parent() ? folder->parent() : folder);
}

void CBrowserTree::ToggleBranch()
{
    // With a layout pending, Qt does not lay the tree out again for each folder.
    scheduleDelayedItemsLayout();
    SetBranchExpanded(*currentItem(), !currentItem()->isExpanded());
}

CaptionMode CBrowserTree::caption_mode() const
{
    const CEncryptedFolder* folder = document_.current_folder();
    const bool empty = !folder || (folder->subfolders().empty() && folder->files().empty());
    if (!empty)
        return CaptionMode::DecryptFolder;
    // An empty folder of a file open read-only offers nothing at all.
    return document_.IsReadOnly() ? CaptionMode::Hidden : CaptionMode::Encrypt;
}

ItemCounts CBrowserTree::CountSelection() const
{
    const CEncryptedFolder* folder = document_.current_folder();
    return folder ? folder->CountItems() : ItemCounts();
}

void CBrowserTree::startDrag(Qt::DropActions)
{
    CEncryptedFolder* folder = FolderItem::FolderOf(currentItem());
    if (folder && folder->parent())
        MainFrame().commands().Run([&] { StartFileDrag(this, CreateFileDataSource({folder})); });
}

void CBrowserTree::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item =
        event->reason() == QContextMenuEvent::Keyboard ? currentItem() : itemAt(event->pos());
    if (!item)
        return;
    setCurrentItem(item);
    setFocus();

    using enum Command;
    MenuItems items = document_.IsBackup()
                          ? MenuItems{Expand, Separator, BackupHere, Separator, Restore, RestoreTo}
                          : MenuItems{Expand, Separator, Encrypt, Command::Decrypt};
    items.insert(items.end(), {Separator, NewFolder, Rename, Move, Separator, Delete});
    MainFrame().commands().ShowContextMenu(event->globalPos(), items);
}

} // namespace velkarn::browser
