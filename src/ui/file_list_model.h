#pragma once

#include "base/xstring.h"
#include "platform/file_types.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <optional>
#include <vector>

namespace velkarn {

struct FileEntry {
    xstring path;
    QString name;
    platform::FileKind kind = platform::FileKind::File; ///< Of the entry itself.
    bool opens_as_folder = false;                       ///< A folder, or a link to one.
    bool is_volume = false;                             ///< "/" or a mount point.
    std::optional<std::uint64_t> size;
    std::optional<platform::Timestamp> modified;
    QString type_name;
    QIcon icon;
};

/// In the order of the names' bytes; the empty path lists the places. Nothing is opened but the folder, and
/// one that cannot be read holds nothing. GUI thread.
std::vector<FileEntry> ListFileEntries(const xstring& folder, bool show_hidden = true);

/// A dot file, which lists show dimmed.
bool IsHidden(const FileEntry& entry);

enum class FileColumn { Name, Size, Type, Date };
inline constexpr int kFileColumnCount = 4;

QString CellText(const FileEntry& entry, FileColumn column);
/// Comparing names is slow, so it is done once, and afterwards an entry's position stands for its name.
void SortByName(std::vector<FileEntry>& entries);
/// Of two positions after SortByName. What is unknown comes first, and the name decides a tie.
std::weak_ordering CompareEntries(const std::vector<FileEntry>& entries, std::size_t left, std::size_t right,
                                  FileColumn column);

/// The entries of one folder, folders first in either order. Sorting resets the model.
class FileListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<FileEntry> entries);
    void SortBy(FileColumn column, bool ascending);
    FileColumn sort_column() const { return sort_column_; }
    bool ascending() const { return ascending_; }
    /// Valid until the next SetEntries.
    const FileEntry& EntryAt(int row) const { return entries_[rows_[row]]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void SortRows();

    std::vector<FileEntry> entries_; ///< By name.
    std::vector<std::size_t> rows_;
    FileColumn sort_column_ = FileColumn::Name;
    bool ascending_ = true;
};

} // namespace velkarn
