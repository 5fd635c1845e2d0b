#pragma once

#include "platform/descriptor.h"
#include "shred/queue_record.h"

#include <map>
#include <mutex>
#include <vector>

namespace velkarn::shredding_queue {

/// The objects that this run has taken in hand. Each is on record under its own name before it loses that
/// name, and stays on record until it is gone, has its name back, or stands in a queue on disk. The journal
/// lies in the queue folder under the run's mark; the next run that finds the journal of a run that is gone
/// takes it over (TakeOverDeadRuns).
///
/// Entries follow one another: a 32-bit size of the whole entry, a 32-bit state (1 while on record, 0 once
/// dropped), the entry's 64-bit number, which orders them, the 64-bit device and inode, the time of making
/// (64-bit seconds, 32-bit nanoseconds), the passes word, the mode, and the folder, the random name and the
/// object's own name, each a 16-bit length and that many UTF-16 units; all little-endian, and zeros up to the
/// size. A dropped entry is zeros after its size, so that no name lingers; its space serves a later entry
/// that fits, and the file is emptied once nothing is on record.
class RunJournal {
public:
    /// The one of this process.
    static RunJournal& ThisRun();

    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;
    ~RunJournal();

    /// With the random name that the object is about to get. Returns the entry's number.
    std::uint64_t Add(const queue_record& record);
    /// Never fails: an entry left on record by mistake only makes the next run look for its object.
    void Drop(std::uint64_t entry) noexcept;

private:
    RunJournal() = default;
    void Open();

    struct Span {
        std::uint64_t offset;
        std::size_t size;
    };
    /// Zeros after its size, so that no name lingers.
    void Clear(const Span& span) noexcept;

    std::mutex mutex_;
    std::string path_;
    platform::Descriptor file_;
    std::uint64_t size_ = 0;
    /// Those on record; numbers are never given out twice, so a second Drop of one entry does nothing.
    std::map<std::uint64_t, Span> entries_;
    /// The spaces of dropped entries, by size, where new ones go first.
    std::multimap<std::size_t, std::uint64_t> free_;
    std::uint64_t next_entry_ = 0;
};

/// Renames the object within its open folder and keeps its entry, if it has one, in step: at any moment the
/// journal knows the name that the object has.
void RenameOnRecord(int folder, queue_record& record, const xstring& name);

/// Takes the object off this run's journal, if it is on it.
void Unrecord(const queue_record& record) noexcept;

/// Gives back their own names to the objects that runs which are gone had on record, and returns those that
/// are to be shredded again: the outermost, under the names that they have now, with the passes and the
/// reporting that they were queued with. Their journals are removed. An object that is not found, or of which
/// another one has taken the place, is left out; so is one that never lost its name, unless the file system
/// keeps the time of its making, which tells it from a later object of the same inode.
std::vector<queue_record> TakeOverDeadRuns();

} // namespace velkarn::shredding_queue
