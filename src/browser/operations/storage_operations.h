#pragma once

#include "suite/storage_access.h"

namespace velkarn {
class KeyCache;
}

/// Between files on disk and whole containers and backups, for the explorer and for Pellam. Paths are
/// literal. These ask through the prompts, so any thread may run them. The first error is thrown, as is
/// `user_abort` for a cancelled question; what was finished before it stays, and no source is shredded.
namespace velkarn::browser {

struct OperationContext {
    /// The name, without its extension, of a file that is to hold several items. Nothing cancels.
    std::function<std::optional<xstring>(const xstring& proposed, StorageKind kind)> ask_name;
    /// Whether this program has the file open; such a file is refused.
    std::function<bool(const xstring& path)> is_open{};
    /// Remembers passwords beyond the operation. Within it, a key is asked for only once anyway.
    KeyCache* key_cache = nullptr;
};

struct OperationResult {
    std::vector<xstring> storages; ///< Those that were written or read.
    std::vector<xstring> warnings; ///< Paragraphs for the user.

    /// Adds the heading with the first few paths, unless there are none.
    void Warn(const char* heading_key, const std::vector<xstring>& paths);
};

/// Into one container or one for each source, as the options say. Unless they also say to keep the sources,
/// those that were stored and verified go to the shredder.
OperationResult EncryptPaths(const std::vector<xstring>& sources, const xstring& folder,
                             const OperationContext& context);
/// Creates a backup in `folder`, or updates the one that has the name.
OperationResult BackUpPaths(const std::vector<xstring>& sources, const xstring& folder,
                            const OperationContext& context);

/// Unless the options say to keep it, a container is deleted once all its files are on disk.
OperationResult DecryptContainers(const std::vector<xstring>& containers, const xstring& folder,
                                  const OperationContext& context);
/// Puts the files back where they were taken from.
OperationResult RestoreBackups(const std::vector<xstring>& backups, const OperationContext& context);

/// Goes on after a damaged file: `storages` are the sound ones, and each of the others has a warning.
OperationResult VerifyStorages(const std::vector<xstring>& storages);

} // namespace velkarn::browser
