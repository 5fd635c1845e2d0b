#pragma once

#include "shred/handler.h"

#include <deque>

namespace velkarn::shredding_queue {

/// Queues that live and die with the object, for one thread.
class handler_memory : public handler {
public:
    bool IsPersistent() const override { return false; }

    void Push(Queue queue, const queue_record& record) override { at(queue).push_back(record); }

    std::optional<queue_record> Peek(Queue queue) override
    {
        return IsEmpty(queue) ? std::nullopt : std::optional(at(queue).front());
    }

    void Pop(Queue queue) override
    {
        if (!IsEmpty(queue))
            at(queue).pop_front();
    }

    bool IsEmpty(Queue queue) override { return at(queue).empty(); }
    std::vector<queue_record> GetQueue(Queue queue) override { return {at(queue).begin(), at(queue).end()}; }

    std::vector<queue_record> GetList() override { return list_; }
    void SetList(const std::vector<queue_record>& records) override { list_ = records; }
    void AppendToList(const queue_record& record) override { list_.push_back(record); }

private:
    std::deque<queue_record>& at(Queue queue) { return queues_[static_cast<std::size_t>(queue)]; }

    std::array<std::deque<queue_record>, kQueues.size()> queues_;
    std::vector<queue_record> list_;
};

} // namespace velkarn::shredding_queue
