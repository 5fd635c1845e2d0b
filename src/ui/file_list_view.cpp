#include "ui/file_list_view.h"

#include "ui/guard.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeView>

#include <unordered_set>

namespace velkarn {

FileListView::FileListView(FileListModel* model, QWidget* parent)
    : ListViews({"fileIcons", "fileDetails"}, parent), model_(model ? model : new FileListModel)
{
    model_->setParent(this);
    SetModel(model_);
    connect(selection(), &QItemSelectionModel::selectionChanged, this, &FileListView::ReportSelection);
    QHeaderView* header = details_view()->header();
    header->setSortIndicator(0, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        const auto column = static_cast<FileColumn>(section);
        SortBy(column, model_->ascending() != (column == model_->sort_column()));
    });
    SetListStyle(ListStyle::LargeIcons);
}

void FileListView::ShowEntries(std::vector<FileEntry> entries)
{
    KeepingSelection([&] { model_->SetEntries(std::move(entries)); });
}

void FileListView::SetListStyle(ListStyle style)
{
    ApplyStyle(style, style == ListStyle::LargeIcons ? kLargeIconSize : kSmallIconSize);
}

void FileListView::SortBy(FileColumn column, bool ascending)
{
    details_view()->header()->setSortIndicator(static_cast<int>(column),
                                               ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    KeepingSelection([&] { model_->SortBy(column, ascending); });
}

int FileListView::ColumnWidth(FileColumn column) const
{
    return details_view()->columnWidth(static_cast<int>(column));
}

void FileListView::SetColumnWidth(FileColumn column, int width)
{
    details_view()->setColumnWidth(static_cast<int>(column), width);
}

std::vector<const FileEntry*> FileListView::SelectedEntries() const
{
    std::vector<const FileEntry*> entries;
    for (const int row : SelectedRows())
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
    std::vector<bool> rows(model_->rowCount());
    for (const int row : SelectedRows())
        rows[row] = true;
    for (int row = 0; row < std::ssize(rows); ++row)
        rows[row] = wanted(model_->EntryAt(row), rows[row]);
    {
        // Qt compares every old range with every new one, and repaints range by range.
        const QSignalBlocker quiet(selection());
        selection()->clearSelection();
        SelectRows(rows);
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

void FileListView::OnRowActivated(int row)
{
    // A copy, since the handler may show another folder.
    if (on_activated_)
        on_activated_(FileEntry(model_->EntryAt(row)));
}

void FileListView::KeepingSelection(const std::function<void()>& change)
{
    QAbstractItemView* view = current_view();
    std::unordered_set<xstring> selected;
    for (const FileEntry* entry : SelectedEntries())
        selected.insert(entry->path);
    const std::optional<int> current = CurrentRow();
    const xstring current_path = current ? model_->EntryAt(*current).path : xstring();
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
                selection()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
        }
        SelectWhere([&](const FileEntry& entry, bool) { return selected.contains(entry.path); });
        view->doItemsLayout();
        view->horizontalScrollBar()->setValue(same_folder ? scrolled.x() : 0);
        view->verticalScrollBar()->setValue(same_folder ? scrolled.y() : 0);
    }
    ReportSelection();
}

void FileListView::ReportSelection()
{
    if (on_selection_changed_ && !restoring_selection_)
        RunGuarded(on_selection_changed_);
}

} // namespace velkarn
