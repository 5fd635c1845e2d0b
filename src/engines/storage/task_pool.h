#pragma once

#include "base/xstring.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velkarn::storage {

/// A few threads for tasks that may run side by side and in any order, each of which reports its own end.
class TaskPool {
public:
    /// Is told when the pool is being destroyed, so that a long task can end early.
    using Task = std::function<void(const std::atomic<bool>& stopping)>;

    /// `work` says what the threads do, for the error when none can start: "compute the digests of files".
    TaskPool(xstring work, unsigned max_threads) : work_(std::move(work)), max_threads_(max_threads) {}

    /// Drops the tasks that have not begun, and waits for those that have.
    ~TaskPool();

    /// A task must not throw.
    void Post(Task task);

private:
    void Run();

    const xstring work_;
    const unsigned max_threads_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
    std::size_t idle_ = 0;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace velkarn::storage
