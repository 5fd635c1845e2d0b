#include "ui/file_list_model.h"

#include "base/number_text.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "ui/file_types.h"
#include "ui/list_cells.h"
#include "ui/places.h"
#include "ui/text.h"

#include <algorithm>
#include <numeric>

namespace velkarn {
namespace {

using platform::FileKind;

std::vector<FileEntry> ListPlaceEntries()
{
    std::vector<FileEntry> entries;
    for (const Place& place : ListPlaces()) {
        // Opening it would hang; the folder tree shows it as not answering.
        if (!place.answers)
            continue;
        FileEntry& entry = entries.emplace_back();
        entry.path = place.path;
        entry.name = place.name;
        entry.kind = FileKind::Folder;
        entry.opens_as_folder = true;
        entry.is_volume = place.is_volume;
        entry.type_name = FolderType().name;
        entry.icon = place.icon;
    }
    return entries;
}

const FileType& TypeOf(const FileEntry& entry)
{
    switch (entry.kind) {
    case FileKind::Folder: return FolderType();
    case FileKind::Link: return LinkType();
    case FileKind::Special: return SpecialFileType();
    default: return FileTypeOf(entry.name);
    }
}

FileEntry Describe(const xstring& folder, int open_folder, const platform::FolderEntry& listed)
{
    const xstring name = xstring::from_native(listed.name);
    FileEntry entry;
    entry.path = JoinPath(folder, name);
    entry.name = ToQt(name);
    entry.kind = listed.kind;
    const platform::At at(open_folder, listed.name);
    entry.opens_as_folder =
        listed.kind == FileKind::Folder ||
        (listed.kind == FileKind::Link &&
         platform::Stat(at, platform::Links::Follow).value_or({}).kind == FileKind::Folder);
    if (const auto status = platform::Stat(at)) {
        entry.is_volume = status->mount_root && listed.kind == FileKind::Folder;
        if (!entry.is_volume && listed.kind != FileKind::Special)
            entry.modified = status->modified;
        if (listed.kind == FileKind::File)
            entry.size = status->size;
    }
    const FileType& type = TypeOf(entry);
    entry.type_name = type.name;
    entry.icon = type.icon;
    return entry;
}

} // namespace

std::vector<FileEntry> ListFileEntries(const xstring& folder, bool show_hidden)
{
    if (folder.empty())
        return ListPlaceEntries();
    std::vector<FileEntry> entries;
    const auto opened = platform::OpenFolder(folder.native(), platform::Links::Follow);
    if (!opened)
        return entries;
    const auto listing = platform::ListFolder(opened->get()).value_or({});
    entries.reserve(listing.size());
    for (const platform::FolderEntry& listed : listing)
        if (show_hidden || !listed.name.starts_with('.'))
            entries.push_back(Describe(folder, opened->get(), listed));
    return entries;
}

bool IsHidden(const FileEntry& entry)
{
    return entry.name.startsWith('.');
}

QString CellText(const FileEntry& entry, FileColumn column)
{
    switch (column) {
    case FileColumn::Size: return entry.size ? ToQt(SizeToText(*entry.size)) : QString();
    case FileColumn::Type: return entry.type_name;
    case FileColumn::Date: return entry.modified ? DateTimeText(entry.modified->seconds) : QString();
    case FileColumn::Name: break;
    }
    return QString(entry.name).replace('\n', ' ');
}

void SortByName(std::vector<FileEntry>& entries)
{
    std::vector<FileEntry*> by_name;
    for (FileEntry& entry : entries)
        by_name.push_back(&entry);
    std::stable_sort(by_name.begin(), by_name.end(), [](const FileEntry* left, const FileEntry* right) {
        return CompareNames(left->name, right->name) < 0;
    });
    std::vector<FileEntry> sorted;
    sorted.reserve(entries.size());
    for (FileEntry* entry : by_name)
        sorted.push_back(std::move(*entry));
    entries = std::move(sorted);
}

std::weak_ordering CompareEntries(const std::vector<FileEntry>& entries, std::size_t left, std::size_t right,
                                  FileColumn column)
{
    const FileEntry &first = entries[left], &second = entries[right];
    std::weak_ordering order = std::weak_ordering::equivalent;
    switch (column) {
    case FileColumn::Size: order = first.size <=> second.size; break;
    case FileColumn::Type:
        order = first.type_name.compare(second.type_name, Qt::CaseInsensitive) <=> 0;
        break;
    case FileColumn::Date: order = first.modified <=> second.modified; break;
    case FileColumn::Name: break;
    }
    return order != 0 ? order : left <=> right;
}

void FileListModel::SetEntries(std::vector<FileEntry> entries)
{
    SortByName(entries);
    beginResetModel();
    entries_ = std::move(entries);
    SortRows();
    endResetModel();
}

void FileListModel::SortBy(FileColumn column, bool ascending)
{
    beginResetModel();
    sort_column_ = column;
    ascending_ = ascending;
    SortRows();
    endResetModel();
}

void FileListModel::SortRows()
{
    rows_.resize(entries_.size());
    std::iota(rows_.begin(), rows_.end(), 0);
    SortFoldersFirst(
        rows_, ascending_, [this](std::size_t row) { return entries_[row].opens_as_folder; },
        [this](std::size_t left, std::size_t right) {
            return CompareEntries(entries_, left, right, sort_column_);
        });
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFileColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const FileEntry& entry = EntryAt(index.row());
    const auto column = static_cast<FileColumn>(index.column());
    if (role == Qt::DisplayRole)
        return CellText(entry, column);
    if (role == CellDelegate::kDimmedRole)
        return IsHidden(entry);
    if (column != FileColumn::Name)
        return role == Qt::TextAlignmentRole ? ColumnAlignment(index.column()) : QVariant();
    if (role == Qt::DecorationRole)
        return entry.icon;
    return role == Qt::ToolTipRole ? PlainToolTip(entry.name) : QVariant();
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnHeading(section);
    return role == Qt::TextAlignmentRole ? ColumnAlignment(section) : QVariant();
}

} // namespace velkarn
