#pragma once

#include "ui/file_list_model.h"
#include "ui/list_views.h"

#include <functional>

namespace velkarn {

/// A FileListModel in any of the four styles, with one selection. Its views are named "fileIcons" and
/// "fileDetails". Handlers are guarded.
class FileListView : public ListViews {
public:
    /// Takes over the model; without one it makes a plain one.
    explicit FileListView(FileListModel* model = nullptr, QWidget* parent = nullptr);

    FileListModel& model() const { return *model_; }

    /// Entries that were shown before stay selected, and the view then stays where it was.
    void ShowEntries(std::vector<FileEntry> entries);

    void SetListStyle(ListStyle style);
    void SortBy(FileColumn column, bool ascending);
    int ColumnWidth(FileColumn column) const;
    void SetColumnWidth(FileColumn column, int width);

    /// In the order shown; valid until the next ShowEntries.
    std::vector<const FileEntry*> SelectedEntries() const;
    std::vector<xstring> SelectedPaths() const;
    /// Makes the selection those entries that `wanted` accepts.
    void SelectWhere(const std::function<bool(const FileEntry& entry, bool selected)>& wanted);

    /// A double click, or Enter.
    void OnActivated(std::function<void(const FileEntry& entry)> handler);
    /// Also called after ShowEntries and SortBy.
    void OnSelectionChanged(std::function<void()> handler);

private:
    void OnRowActivated(int row) override;
    void KeepingSelection(const std::function<void()>& change);
    void ReportSelection();

    FileListModel* model_;
    bool restoring_selection_ = false;
    std::function<void(const FileEntry&)> on_activated_;
    std::function<void()> on_selection_changed_;
};

} // namespace velkarn
