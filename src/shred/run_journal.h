#pragma once

#include "base/byte_io.h"
#include "platform/descriptor.h"
#include "shred/handler.h"
#include "shred/queue_record.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace velkarn::shredding_queue {

/// The objects that this run has taken in hand. Each is on record under its own name before it loses that
/// name, and stays on record until it is gone, has its name back, or stands in a queue on disk. The journal
/// lies in the queue folder under the run's mark; the next run that finds the journal of a run that is gone
/// takes it over (TakeOverDeadRuns, in run_takeover.cpp; the entries' layout is in journal_entries.h).
///
/// Entries follow one another: a 32-bit size of the whole entry, a 32-bit state (1 while on record to be
/// shredded, 2 once withdrawn, 0 once dropped), the entry's 64-bit number, which orders them, the 64-bit
/// device and inode, the time of making (64-bit seconds, 32-bit nanoseconds), the passes word, the mode, and
/// the folder, the random name and the object's own name, each a 16-bit length and that many UTF-16 units;
/// all little-endian, and zeros up to the size. A dropped entry is zeros after its size, so that no name
/// lingers; its space serves a later entry that fits, and the file is emptied once nothing is on record. A
/// withdrawn object, which the user cancelled or which was given up, only gets its name back from the next
/// run, and is never shredded by it; the state is rewritten in place, so that an entry is withdrawn before
/// its object's name is restored. An entry of state 3 withdraws at once every entry of a lower number, as a
/// cancel does before it restores any name; its fields after the number are zeros. An entry of state 4 is
/// one that a cancel put on record to be withdrawn so, and counts for nothing without a later entry of state
/// 3: until then a queue on disk holds its object. Journals written before the states 2 to 4 were known read
/// as they did.
class RunJournal {
public:
    /// The one of this process.
    static RunJournal& ThisRun();

    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;
    ~RunJournal();

    /// With the random name that the object is about to get. Returns the entry's number.
    enum class Standing {
        ToShred,
        Withdrawn,
        ToWithdraw, ///< By the next WithdrawAll, and nothing until then.
    };
    std::uint64_t Add(const queue_record& record, Standing standing = Standing::ToShred);
    /// The entry stays on record as withdrawn. Never fails: what cannot be written leaves it as it was.
    void Withdraw(std::uint64_t entry) noexcept;
    /// Withdraws every entry on record, in one write. Returns the entry that does so, to be dropped once
    /// their objects are settled, or nothing when it could not be written or nothing was on record.
    std::optional<std::uint64_t> WithdrawAll() noexcept;
    /// Never fails: an entry left on record by mistake only makes the next run look for its object.
    void Drop(std::uint64_t entry) noexcept;

private:
    RunJournal() = default;
    void Open();
    /// Writes the entry of that number, of which `body` is all but the size. Under the lock.
    void Place(std::uint64_t entry, const ByteWriter& body);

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

/// Puts an object that is not on this run's journal, as one that a queue on disk held, on it if it is found
/// under its random name. Never fails: without an entry its name is given back all the same.
void PutOnRecord(queue_record& record, RunJournal::Standing standing) noexcept;

/// Puts the object on this run's journal as withdrawn, ahead of giving it its name back, so that a kill
/// meanwhile leaves the next run only its name to restore. Never fails: the name is restored anyway.
void RecordWithdrawn(queue_record& record) noexcept;

struct Leftovers {
    /// The outermost of those to shred again, under the names that they have now.
    std::vector<queue_record> to_shred;
    /// Withdrawn objects that could not get their names back, under the names that they have.
    std::vector<queue_record> names_lost;
};

/// Gives back their own names to the objects that runs which are gone had on record, and returns those that
/// are to be shredded again: the outermost, under the names that they have now, with the passes and the
/// reporting that they were queued with. Withdrawn objects are never among them. Their journals are removed.
/// An object that is not found, or of which another one has taken the place, is left out; so is one that
/// never lost its name, unless the file system keeps the time of its making, which tells it from a later
/// object of the same inode.
///
/// A queue on disk may still hold withdrawn objects under their random names, which may be the own names of
/// others once those have them back: `discard` takes the records of those paths and own names out of the
/// queues before any name is given back, or throws to leave the journal to a later run.
Leftovers TakeOverDeadRuns(const std::function<void(const RecordKeys&)>& discard);

} // namespace velkarn::shredding_queue
