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
