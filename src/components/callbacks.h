#pragma once

#include "base/xstring.h"
#include "platform/file_types.h"

#include <cstdint>
#include <functional>

namespace dori {
class generic_error;
}

// The questions that an engine asks during a long operation. They arrive on the thread that called the
// engine, and whatever a callback throws ends the operation.
namespace velkarn {

struct ConflictingFile {
    xstring path; ///< On disk, or below the root of the storage.
    platform::Timestamp modified;
    std::uint64_t size = 0;
    /// Held by a container or backup that is being added to.
    bool stored = false;
    /// Stored by a run that began within its file system's time step of this time, so that a later write
    /// may have kept the time: the time alone does not show that the file on disk is unchanged.
    bool time_unsettled = false;
};

struct NameConflict {
    ConflictingFile incoming;
    ConflictingFile existing;
    xstring new_name; ///< Set with the answer Rename: a name without a folder.
};

enum class ReplaceAnswer {
    Replace,
    Skip,
    Rename,
    Versioned, ///< Keep both: the incoming file gets the first free "name (N).ext".
    Cancel,    ///< The operation ends with `user_abort`.
};

/// Folders of the same name merge without a question.
using ReplaceCallback = std::function<ReplaceAnswer(NameConflict&)>;

inline ReplaceAnswer ReplaceAlways(NameConflict&)
{
    return ReplaceAnswer::Replace;
}

/// How a backup is updated and a fileset decrypted. A stored copy is also brought up to date when the file
/// on disk has another size, or when its time cannot tell.
inline ReplaceAnswer ReplaceIfNewer(NameConflict& conflict)
{
    const ConflictingFile& incoming = conflict.incoming;
    const ConflictingFile& existing = conflict.existing;
    const bool newer = incoming.modified > existing.modified ||
                       (existing.stored && (incoming.size != existing.size || existing.time_unsettled));
    return newer ? ReplaceAnswer::Replace : ReplaceAnswer::Skip;
}

enum class ErrorAction {
    Continue,
    Abort, ///< The operation ends by throwing that same error.
};

/// One object failed. A failure to write is not asked about: it always ends the operation.
using ErrorCallback = std::function<ErrorAction(const xstring& object, const generic_error& error)>;

inline constexpr int kProgressDone = 1000;
inline constexpr int kNoSecondBar = -1;

/// Positions are tenths of a percent; false cancels with `user_abort`. An add or an extraction passes the
/// current file's position first and the whole run's second: it starts with (0, 0), gives a new text only
/// with a first position of 0, and ends with (1000, 1000) unless it throws.
using ProgressCallback = std::function<bool(const xstring& text, int first, int second)>;

struct TransferCallbacks {
    ReplaceCallback replace; ///< Without one, a name that is taken is an error for that object.
    ErrorCallback error;     ///< Without one, every error ends the operation.
    ProgressCallback progress;
};

} // namespace velkarn
