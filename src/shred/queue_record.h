#pragma once

#include "base/file_system.h"
#include "platform/file_io.h"
#include "shred/shred_options.h"

#include <cstdint>
#include <optional>

namespace velkarn::shredding_queue {

/// One object on its way through the queues.
struct queue_record {
    static constexpr std::uint32_t kNoAttributes = 0xFFFFFFFF;

    std::uint32_t id = 0;
    std::uint32_t try_count = 0;
    std::uint32_t passes_word = 0;
    std::uint32_t attributes = kNoAttributes; ///< The mode to restore.
    xstring folder;                           ///< Absolute and without links; ends in "/".
    xstring current_name;
    xstring initial_name;
    /// As the walk found the object, before it lost its name. The queues on disk do not keep it.
    std::optional<FileId> identity;
    /// When the object was made, where the file system keeps that; it tells an object from a later one that
    /// got the same inode. Only in memory, like the identity.
    platform::Timestamp created;
    /// Where this run's journal holds the object (RunJournal).
    std::optional<std::uint64_t> journal_entry;

    bool operator==(const queue_record&) const = default;

    xstring current_path() const { return folder + current_name; }
    xstring display_path() const { return folder + initial_name; }
    unsigned passes() const;
    ShredReport report() const;
    /// Only a folder that is to go if it turns out empty waits under its own name.
    bool renamed() const { return current_name != initial_name; }

    /// What stands under the current name in the open `folder`, throwing object_replaced when it is not the
    /// object that was queued. Nothing there is ENOENT.
    platform::Result<FileStatus> Examine(int folder) const;
    /// Within the open folder. Never replaces, and never falls back on a copy, which would leave the old
    /// contents unshredded.
    void RenameTo(int folder, const xstring& name);
    /// Gives the object its mode and its name back. False when it still exists under the wrong name, or
    /// cannot be reached.
    bool UndoRename() const;
};

/// A number of passes outside 1 to 9 becomes 1.
std::uint32_t MakePassesWord(unsigned passes, ShredReport report);

/// Lets the owner overwrite a file or empty a folder. A file with further names is left as it is.
void GrantOwnerAccess(const platform::At& object, const FileStatus& status);

/// Certainly not there, as opposed to out of reach.
bool IsGone(const xstring& path);
/// The record's object, reached through its folder; one that was replaced is not gone.
bool IsGone(const queue_record& record);

} // namespace velkarn::shredding_queue
