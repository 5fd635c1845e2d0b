#pragma once

#include "suite/storage_access.h"
#include "ui/file_list_model.h"

#include <map>

namespace velkarn::browser {

struct FolderContents {
    std::vector<FileEntry> entries;          ///< By name.
    std::map<xstring, StorageKind> storages; ///< The containers and backups among them, by path.
};

/// Looks into the first few files, as many as the options allow for the kind of drive; of the others, only
/// into those that have one of our extensions or are among `open_files`.
FolderContents ReadFolderContents(const xstring& folder, const std::vector<xstring>& open_files);

} // namespace velkarn::browser
