#pragma once

#include "base/xstring.h"
#include "platform/file_types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velkarn {

/// Filled in once the storage has been committed and synced; it stays empty after a discard or a failure.
struct CommitReceipt {
    std::vector<bool> kept; ///< By item number: in the committed storage, and not deleted.
};

/// A file, link or folder as it was when it was stored.
struct StoredSource {
    xstring path; ///< Absolute, with no link above the last component.
    platform::FileKind kind = platform::FileKind::File;
    platform::FileId id;
    std::uint64_t size = 0;
    platform::Timestamp modified;
    platform::Timestamp changed;
    std::uint32_t item_number = 0;
};

/// An object that the caller's own walk found below a folder that the user named, as the walk saw it. The add
/// reaches it again from that folder through no link, and stores it only while it is what the walk saw; else
/// it fails with "STORAGE.ERR_SOURCE_CHANGED". With an empty `relative` it is `top` itself, taken by its path
/// like any source that the user names.
struct ListedSource {
    xstring top;                   ///< Absolute, as it was named: links on the way are followed.
    platform::FileId top_id{};     ///< Of the folder that `top` led to.
    xstring relative{};            ///< Of the object below `top`, joined by "/".
    platform::FileId folder_id{};  ///< Of the folder that holds the object.
    platform::FileStatus status{}; ///< Of the object itself, looked at by its name in that folder. Missing
                                   ///< when it was gone by then.
};

/// What an add did with every object that it met. DecideShredding (suite/shred_decision.h) works from it.
struct AddReport {
    std::vector<xstring> sources; ///< The paths asked for, written like those of `stored`.
    std::vector<StoredSource> stored;
    std::vector<xstring> skipped;     ///< By the answer to a name conflict.
    std::vector<xstring> passed_over; ///< Special files and pseudo file systems; tell the user.
    std::vector<xstring> failed;      ///< The error callback let the run go on.
    std::vector<xstring> changed;     ///< Stored, but written to while they were read; tell the user.
    std::shared_ptr<const CommitReceipt> receipt;
};

/// Paths are those on disk.
struct ExtractReport {
    std::vector<xstring> extracted; ///< Files and links.
    std::vector<xstring> skipped;
    std::vector<xstring> failed;

    /// Only then may the storage be deleted.
    bool complete() const { return skipped.empty() && failed.empty(); }
};

} // namespace velkarn
