#include "ui/folder_tree.h"

#include "platform/file_io.h"
#include "platform/mounts.h"
#include "ui/file_types.h"
#include "ui/guard.h"
#include "ui/marks.h"
#include "ui/places.h"
#include "ui/text.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QSocketNotifier>

#include <algorithm>

namespace velkarn {
namespace {

constexpr int kPathRole = Qt::UserRole;

QString PathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

QString WithSlash(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

bool IsBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    while (item && item->parent() != ancestor)
        item = item->parent();
    return item;
}

/// A folder that cannot be read holds nothing.
std::vector<Place> ListSubfolders(const QString& path, const FolderTree::Options& options)
{
    using platform::FileKind;
    const auto folder = platform::OpenFolder(FromQt(path).native(), platform::Links::Follow);
    if (!folder)
        return {};
    std::vector<Place> found;
    for (const platform::FolderEntry& entry : platform::ListFolder(folder->get()).value_or({})) {
        const bool link =
            options.show_links && entry.kind == FileKind::Link &&
            platform::Stat({folder->get(), entry.name}, platform::Links::Follow).value_or({}).kind ==
                FileKind::Folder;
        if ((entry.kind != FileKind::Folder && !link) ||
            (!options.show_hidden && entry.name.starts_with('.')))
            continue;
        const QString name = ToQt(xstring::from_native(entry.name));
        found.push_back({FromQt(WithSlash(path) + name), name, FolderType().icon});
    }
    std::sort(found.begin(), found.end(),
              [](const Place& left, const Place& right) { return CompareNames(left.name, right.name) < 0; });
    return found;
}

QTreeWidgetItem* NewItem(const Place& place)
{
    auto* item = new QTreeWidgetItem({place.name});
    item->setIcon(0, place.icon);
    item->setData(0, kPathRole, ToQt(place.path));
    // A mount that does not answer is shown, and neither opened nor looked into: the look would hang.
    if (!place.answers)
        item->setFlags(Qt::NoItemFlags);
    item->setChildIndicatorPolicy(place.answers ? QTreeWidgetItem::ShowIndicator
                                                : QTreeWidgetItem::DontShowIndicator);
    return item;
}

bool Answers(const QTreeWidgetItem* item)
{
    return item->flags().testFlag(Qt::ItemIsEnabled);
}

/// The child that is `path`, or holds it most closely.
QTreeWidgetItem* ChildTowards(const QTreeWidgetItem* item, const QString& path)
{
    QTreeWidgetItem* nearest = nullptr;
    for (int i = 0; i < item->childCount(); ++i) {
        const QString folder = PathOf(item->child(i));
        if (WithSlash(path).startsWith(WithSlash(folder)) && folder.size() > PathOf(nearest).size())
            nearest = item->child(i);
    }
    return nearest;
}

} // namespace

FolderTree::FolderTree(const Options& options, QWidget* parent)
    : QTreeWidget(parent), options_(options), top_(NewItem(DesktopPlace()))
{
    setObjectName("folderTree");
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    addTopLevelItem(top_);

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { Collapsed(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, &FolderTree::CurrentChanged);
    top_->setExpanded(true);
    setCurrentItem(top_);
    WatchMounts();
}

xstring FolderTree::CurrentFolder() const
{
    return FromQt(PathOf(currentItem()));
}

std::optional<xstring> FolderTree::FolderAt(const QPoint& viewport_point) const
{
    const QTreeWidgetItem* item = itemAt(viewport_point);
    return item ? std::optional(FromQt(PathOf(item))) : std::nullopt;
}

bool FolderTree::SelectFolder(const xstring& path)
{
    QTreeWidgetItem* item = Find(ToQt(path));
    setCurrentItem(item ? item : top_);
    scrollTo(currentIndex());
    return item;
}

void FolderTree::SelectParent()
{
    if (currentItem() && currentItem()->parent())
        setCurrentItem(currentItem()->parent());
}

void FolderTree::OnFolderChanged(std::function<void(const xstring&)> handler)
{
    on_folder_changed_ = std::move(handler);
}

void FolderTree::Refresh()
{
    Refill(top_);
}

void FolderTree::SetShowHidden(bool show)
{
    options_.show_hidden = show;
    Refresh();
}

void FolderTree::SetMarks(std::function<QIcon(const xstring&)> mark_of,
                          std::function<void(const xstring&)> on_clicked)
{
    mark_of_ = std::move(mark_of);
    setItemDelegate(new MarkDelegate(this, [this, on_clicked](const QModelIndex& index) {
        on_clicked(FromQt(index.data(kPathRole).toString()));
        RefreshMarks();
    }));
    RefreshMarks();
}

void FolderTree::RefreshMarks()
{
    for (QTreeWidgetItemIterator item(this); *item; ++item)
        Mark(*item);
}

void FolderTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int across = horizontalScrollBar()->value();
    QTreeWidget::scrollTo(index, hint);
    horizontalScrollBar()->setValue(across);
}

void FolderTree::resizeEvent(QResizeEvent* event)
{
    // A row takes clicks and drops across the whole width, and a long one still scrolls.
    header()->setMinimumSectionSize(viewport()->width());
    QTreeWidget::resizeEvent(event);
}

void FolderTree::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    // A folder may have been selected before the tree had its size.
    scrollTo(currentIndex(), PositionAtCenter);
}

/// Brings the children in line with the disk. Those that remain keep their items, and so their state.
void FolderTree::Fill(QTreeWidgetItem* item)
{
    if (!Answers(item))
        return;
    const std::vector<Place> places = item == top_ ? ListPlaces() : ListSubfolders(PathOf(item), options_);
    QSet<QString> missing;
    QSet<QString> not_answering;
    for (const Place& place : places) {
        missing.insert(ToQt(place.path));
        if (!place.answers)
            not_answering.insert(ToQt(place.path));
    }
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        // A mount that begins or ends to answer gets an item anew.
        if (Answers(child) != not_answering.contains(PathOf(child)) && missing.remove(PathOf(child)))
            continue;
        if (child == currentItem() || IsBelow(currentItem(), child)) {
            // The handler may fill this very item, so the work starts afresh.
            setCurrentItem(item);
            return Fill(item);
        }
        delete child;
    }

    QList<QTreeWidgetItem*> run;
    int row = 0;
    for (const Place& place : places) {
        if (missing.contains(ToQt(place.path))) {
            run << NewItem(place);
            Mark(run.back());
        } else {
            item->insertChildren(row, run);
            row += static_cast<int>(std::exchange(run, {}).size()) + 1;
        }
    }
    item->insertChildren(row, run);
    item->setChildIndicatorPolicy(places.empty() ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                                 : QTreeWidgetItem::ShowIndicator);
}

void FolderTree::Refill(QTreeWidgetItem* item)
{
    Fill(item);
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->isExpanded())
            Refill(item->child(i));
}

void FolderTree::Mark(QTreeWidgetItem* item)
{
    if (mark_of_ && item != top_)
        RunGuarded([&] { item->setData(0, kMarkRole, mark_of_(FromQt(PathOf(item)))); });
}

QTreeWidgetItem* FolderTree::Find(const QString& path)
{
    if (path.isEmpty())
        return top_;
    // A folder below the current one is reached from there, even when a nearer place holds it too.
    QTreeWidgetItem* item = currentItem();
    if (!item || PathOf(item) == "/" || !WithSlash(path).startsWith(WithSlash(PathOf(item))))
        item = top_;
    while (item && (item == top_ || WithSlash(PathOf(item)) != WithSlash(path))) {
        Fill(item);
        item = ChildTowards(item, path);
    }
    return item;
}

void FolderTree::Collapsed(QTreeWidgetItem* item)
{
    if (!IsBelow(currentItem(), item))
        return;
    const bool follow = std::exchange(options_.follow_selection, false);
    setCurrentItem(item);
    options_.follow_selection = follow;
}

void FolderTree::CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (options_.follow_selection && current) {
        if (previous && !IsBelow(current, previous) && !IsBelow(previous, current))
            previous->setExpanded(false);
        current->setExpanded(true);
    }
    if (on_folder_changed_)
        RunGuarded([&] { on_folder_changed_(FromQt(PathOf(current))); });
}

void FolderTree::WatchMounts()
{
    auto opened = platform::MountWatcher::open();
    if (!opened)
        return;
    const auto watcher = std::make_shared<platform::MountWatcher>(std::move(*opened));
    auto* notifier = new QSocketNotifier(watcher->descriptor(), QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, notifier, [this, watcher] { Fill(top_); });
}

} // namespace velkarn
