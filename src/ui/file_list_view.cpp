#include "ui/file_list_view.h"

#include "ui/dialogs.h"
#include "ui/guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <unordered_set>

namespace velkarn {
namespace {

constexpr int kLargeIcon = 48;
constexpr int kSmallIcon = 16;
constexpr int kLargeCellCharacters = 16;
constexpr int kSmallCellCharacters = 30;
constexpr int kCellMargin = 6;

/// Fills each cell of the grid, so that laying out a large folder measures no text.
class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return view_->gridSize() - QSize(kCellMargin, 2);
    }

private:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (view_->viewMode() == QListView::IconMode)
            option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    }

    QListView* view_;
};

} // namespace

FileListView::FileListView(FileListModel* model, QWidget* parent)
    : QStackedWidget(parent), model_(model ? model : new FileListModel),
      icons_(Named(new QListView, "fileIcons")), details_(Named(new QTreeView, "fileDetails"))
{
    model_->setParent(this);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{details_, icons_}) {
        view->setModel(model_);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->installEventFilter(this);
        // Not `activated`, which some desktops send for a single click.
        connect(view, &QAbstractItemView::doubleClicked, this, &FileListView::Activate);
        addWidget(view);
    }
    icons_->setSelectionModel(details_->selectionModel());
    icons_->setItemDelegate(new CellDelegate(icons_));
    icons_->setUniformItemSizes(true);
    icons_->setResizeMode(QListView::Adjust);
    connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileListView::ReportSelection);

    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->setAllColumnsShowFocus(true);
    QHeaderView* header = details_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        const auto column = static_cast<FileColumn>(section);
        SortBy(column, model_->ascending() != (column == model_->sort_column()));
    });
    SetListStyle(style_);
}

QAbstractItemView* FileListView::current_view() const
{
    return static_cast<QAbstractItemView*>(currentWidget());
}

void FileListView::ShowEntries(std::vector<FileEntry> entries)
{
    KeepingSelection([&] { model_->SetEntries(std::move(entries)); });
}

void FileListView::SetListStyle(FileListStyle style)
{
    style_ = style;
    const bool large = style == FileListStyle::LargeIcons;
    const QFontMetrics metrics = fontMetrics();
    icons_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    icons_->setMovement(QListView::Static);
    icons_->setFlow(style == FileListStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setWrapping(true);
    icons_->setWordWrap(large);
    icons_->setSelectionRectVisible(true);
    icons_->setIconSize(large ? QSize(kLargeIcon, kLargeIcon) : QSize(kSmallIcon, kSmallIcon));
    icons_->setGridSize(large ? QSize(kLargeCellCharacters * metrics.averageCharWidth(),
                                      kLargeIcon + 2 * metrics.lineSpacing() + 2 * kCellMargin)
                              : QSize(kSmallCellCharacters * metrics.averageCharWidth(),
                                      std::max(kSmallIcon, metrics.height()) + kCellMargin));
    setCurrentWidget(style == FileListStyle::Details ? static_cast<QWidget*>(details_) : icons_);
    setFocusProxy(currentWidget());
}

void FileListView::SortBy(FileColumn column, bool ascending)
{
    details_->header()->setSortIndicator(static_cast<int>(column),
                                         ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    KeepingSelection([&] { model_->SortBy(column, ascending); });
}

int FileListView::ColumnWidth(FileColumn column) const
{
    return details_->columnWidth(static_cast<int>(column));
}

void FileListView::SetColumnWidth(FileColumn column, int width)
{
    details_->setColumnWidth(static_cast<int>(column), width);
}

std::vector<bool> FileListView::SelectedRows() const
{
    std::vector<bool> selected(model_->rowCount());
    for (const QItemSelectionRange& range : details_->selectionModel()->selection())
        if (range.isValid())
            std::fill(selected.begin() + range.top(), selected.begin() + range.bottom() + 1, true);
    return selected;
}

std::vector<const FileEntry*> FileListView::SelectedEntries() const
{
    std::vector<const FileEntry*> entries;
    const std::vector<bool> selected = SelectedRows();
    for (int row = 0; row < model_->rowCount(); ++row)
        if (selected[row])
            entries.push_back(&model_->EntryAt(row));
    return entries;
}

std::vector<xstring> FileListView::SelectedPaths() const
{
    std::vector<xstring> paths;
    for (const FileEntry* entry : SelectedEntries())
        paths.push_back(entry->path);
    return paths;
}

void FileListView::SelectWhere(const std::function<bool(const FileEntry&, bool)>& wanted)
{
    const std::vector<bool> selected = SelectedRows();
    const int rows = model_->rowCount();
    QItemSelection selection;
    int run_start = 0;
    for (int row = 0; row <= rows; ++row) {
        if (row < rows && wanted(model_->EntryAt(row), selected[row]))
            continue;
        if (run_start < row)
            selection.append({model_->index(run_start, 0), model_->index(row - 1, kFileColumnCount - 1)});
        run_start = row + 1;
    }
    // Qt compares every old range with every new one, and repaints range by range.
    {
        const QSignalBlocker quiet(details_->selectionModel());
        details_->selectionModel()->clearSelection();
        details_->selectionModel()->select(selection, QItemSelectionModel::Select);
    }
    current_view()->viewport()->update();
    ReportSelection();
}

void FileListView::OnActivated(std::function<void(const FileEntry&)> handler)
{
    on_activated_ = std::move(handler);
}

void FileListView::OnSelectionChanged(std::function<void()> handler)
{
    on_selection_changed_ = std::move(handler);
}

bool FileListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && current_view()->currentIndex().isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Activate(current_view()->currentIndex());
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

void FileListView::KeepingSelection(const std::function<void()>& change)
{
    QAbstractItemView* view = current_view();
    std::unordered_set<xstring> selected;
    for (const FileEntry* entry : SelectedEntries())
        selected.insert(entry->path);
    const QModelIndex current = view->currentIndex();
    const xstring current_path = current.isValid() ? model_->EntryAt(current.row()).path : xstring();
    const xstring some_path = model_->rowCount() > 0 ? model_->EntryAt(0).path : xstring();
    const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    {
        const QScopedValueRollback restoring(restoring_selection_, true);
        change();
        bool same_folder = false;
        for (int row = 0; row < model_->rowCount(); ++row) {
            const xstring& path = model_->EntryAt(row).path;
            same_folder |= path == some_path || path == current_path;
            if (path == current_path)
                view->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
        }
        SelectWhere([&](const FileEntry& entry, bool) { return selected.contains(entry.path); });
        view->doItemsLayout();
        view->horizontalScrollBar()->setValue(same_folder ? scrolled.x() : 0);
        view->verticalScrollBar()->setValue(same_folder ? scrolled.y() : 0);
    }
    ReportSelection();
}

void FileListView::Activate(const QModelIndex& index)
{
    // A copy, since the handler may show another folder.
    if (on_activated_ && index.isValid())
        RunGuarded([this, entry = model_->EntryAt(index.row())] { on_activated_(entry); });
}

void FileListView::ReportSelection()
{
    if (on_selection_changed_ && !restoring_selection_)
        RunGuarded(on_selection_changed_);
}

} // namespace velkarn
