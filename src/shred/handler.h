#pragma once

#include "shred/locks.h"
#include "shred/queue_record.h"

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace velkarn::shredding_queue {

enum class Queue {
    Shredding,  ///< Files to overwrite.
    FileObf,    ///< Overwritten files to rename.
    DirObf,     ///< Empty folders to rename.
    FileDelete, ///< Overwritten files to delete.
    DirRemove,  ///< Empty folders to remove.
};

inline constexpr std::array kQueues{Queue::Shredding, Queue::FileObf, Queue::DirObf, Queue::FileDelete,
                                    Queue::DirRemove};

/// Where a file goes once it is overwritten, and a folder once it is empty, by the user's settings.
Queue OverwrittenFileQueue();
Queue EmptyFolderQueue();

/// Current paths and own names, which tell records apart.
using RecordKeys = std::set<std::pair<xstring, xstring>>;

struct NewRecord {
    queue_record record;
    bool folder;
};

/// Keeps the five first-in-first-out queues and the list of folders that wait to become empty, in which a
/// folder stands after those inside it. No queue operation takes longer because its queue is long.
class handler {
public:
    virtual ~handler() = default;

    virtual bool IsPersistent() const = 0;

    virtual void Push(Queue queue, const queue_record& record) = 0;
    /// Queues on disk first drop the records whose object is gone.
    virtual std::optional<queue_record> Peek(Queue queue) = 0;
    virtual void Pop(Queue queue) = 0;
    virtual bool IsEmpty(Queue queue) = 0;
    virtual std::vector<queue_record> GetQueue(Queue queue) = 0;

    /// For a GetList and SetList that belong together. Queues may be used meanwhile.
    [[nodiscard]] virtual Claim LockList() { return {}; }
    virtual std::vector<queue_record> GetList() = 0;
    virtual void SetList(const std::vector<queue_record>& records) = 0;
    virtual void AppendToList(const queue_record& record) = 0;

    virtual std::uint32_t AllocateRecordId() { return 0; }
    virtual void ReleaseRecordId(std::uint32_t) {}
    /// Drops what is kept besides the queues, once they are empty.
    virtual void Cleanup() {}
    /// Takes out of every queue and the list the records of which the current path and the own name are among
    /// `records`: by its path alone, a record of another object that has since been given the same random
    /// name would go too. Queues in memory die with their run, which leaves nothing to take out.
    virtual void Discard(const RecordKeys& /*records*/) {}

    /// Gives the object `name` of the open folder, whose path is `folder`, a random name as long as its own,
    /// and its owner the access that shredding needs. When this throws, the object is as it was.
    NewRecord MakeRecord(int open_folder, const xstring& folder, const xstring& name, unsigned passes,
                         ShredReport report);

    /// The record's object is gone, has its name back, or is left where it is: its id is released and it
    /// leaves this run's journal.
    void Forget(const queue_record& record);

    /// Moves the front record, of which `front` is the latest state, to the back with one more try counted.
    void Requeue(Queue queue, queue_record front);

    bool AllEmpty();

private:
    dori::mutex renamer_{kRenamerMutex};
};

} // namespace velkarn::shredding_queue
