#pragma once

#include "base/xstring.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <thread>

namespace velkarn::storage {

/// A thread for one step that must see its input in order, such as a digest. After a task has thrown, the
/// rest are dropped and every call throws the same until Reset.
class Lane {
public:
    /// `work` says what the lane does, for the error when its thread cannot start: "write /a/b.edc".
    explicit Lane(xstring work) : work_(std::move(work)) {}

    /// Drops the tasks that have not begun.
    ~Lane();

    /// Waits while the lane is far behind, which bounds the memory in flight: the `bytes` that its tasks
    /// hold.
    void Post(std::function<void()> task, std::size_t bytes = 0);
    void Wait();
    /// Waits, and forgets a failure.
    void Reset();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable posted_, finished_;
    struct Task {
        std::function<void()> work;
        std::size_t bytes;
    };
    std::deque<Task> tasks_;
    std::size_t unfinished_ = 0;
    std::size_t unfinished_bytes_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
    const xstring work_;
    std::thread thread_;
};

} // namespace velkarn::storage
