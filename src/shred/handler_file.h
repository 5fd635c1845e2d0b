#pragma once

#include "shred/handler.h"
#include "shred/record_ids.h"

#include <deque>

namespace velkarn::shredding_queue {

/// Posted after objects were added to the queues on disk.
inline constexpr char kObjectsAddedBroadcast[] = "SHREDDER_OBJECTS_ADDED_TO_QUEUE";

/// Ends in "/". It is created with the first record.
xstring GetShredderQueueDir();

/// Queues in files that all of the user's programs share. Any number of them may add records; only the holder
/// of kConsumerMutex takes any.
class handler_file : public handler {
public:
    handler_file();

    bool IsPersistent() const override { return true; }

    void Push(Queue queue, const queue_record& record) override;
    std::optional<queue_record> Peek(Queue queue) override;
    void Pop(Queue queue) override;
    bool IsEmpty(Queue queue) override;
    std::vector<queue_record> GetQueue(Queue queue) override;

    Claim LockList() override;
    std::vector<queue_record> GetList() override;
    void SetList(const std::vector<queue_record>& records) override;
    void AppendToList(const queue_record& record) override;

    std::uint32_t AllocateRecordId() override;
    void ReleaseRecordId(std::uint32_t id) override { ids_.Release(id); }
    void Cleanup() override { ids_.Clear(); }
    void Discard(const RecordKeys& records) override;

private:
    struct Store {
        Store(const xstring& folder, const xstring& name, const xstring& mutex_suffix);

        xstring path;
        dori::mutex mutex;
        bool tail_checked = false;
    };

    Store& at(Queue queue) { return queues_[static_cast<std::size_t>(queue)]; }
    Claim LockQueue(Queue queue);
    void CreateFolder();
    void Append(Store& store, const queue_record& record);

    const xstring folder_;
    std::deque<Store> queues_;
    Store list_;
    RecordIds ids_;
};

} // namespace velkarn::shredding_queue
