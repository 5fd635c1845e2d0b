#pragma once

#include "base/bytes.h"
#include "shred/locks.h"
#include "shred/queue_record.h"

namespace velkarn {

/// Overwrites what a folder remembers of a name. The record's current name follows every step, also when a
/// later one throws.
class NameObfuscator {
public:
    static constexpr unsigned kMaxRenames = 32;

    /// Random names, each one character longer than the last, within the record's open folder.
    void Rename(int folder, shredding_queue::queue_record& record, unsigned times);

    /// Renames the file over a new, tiny one that holds the start of `pattern`. NTFS keeps such a file inside
    /// its file record, which is thereby reused.
    void ReplaceTinyFile(int folder, shredding_queue::queue_record& record, ByteView pattern);

private:
    shredding_queue::Claim ClaimRenamer();

    dori::mutex renamer_{shredding_queue::kRenamerMutex};
};

bool IsNtfsVolume(const xstring& path);

} // namespace velkarn
