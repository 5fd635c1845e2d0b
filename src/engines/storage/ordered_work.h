#pragma once

#include "engines/storage/codec.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <thread>

namespace velkarn::storage {

/// Spreads tasks over all cores, and hands their results to the submitting thread in the order of submission.
/// Only a bounded number is in flight.
class OrderedWork {
public:
    /// Runs on any thread, with that thread's codec.
    using Work = std::function<void(Codec&)>;
    /// Runs inside a later Submit or Drain, with what the work threw. What it throws comes out of that call.
    using Finish = std::function<void(std::exception_ptr)>;

    explicit OrderedWork(const Keyring& keys);
    ~OrderedWork() { Stop(); }

    /// `work` may be empty, for a step that only has to wait its turn.
    void Submit(Work work, Finish finish);
    void Drain();
    /// Whether Submit would wait for a task to end.
    bool full() const { return tasks_.size() >= max_threads_ * kTasksPerThread; }
    /// Hands on the results that are ready, in order, without waiting.
    void FinishReady();
    /// Waits for the work that is running, and drops the rest unfinished.
    void Stop() noexcept;

private:
    // Enough for every thread to find work while the submitting thread is busy elsewhere; each costs up to
    // two frames of memory.
    static constexpr std::size_t kTasksPerThread = 4;

    struct Task {
        Work work;
        Finish finish;
        std::exception_ptr failure;
        bool done = false;
    };

    void FinishOldest();
    void Run(Codec& codec);

    const Keyring& keys_;
    const std::size_t max_threads_;
    std::vector<std::thread> threads_;

    std::mutex mutex_;
    std::condition_variable submitted_, done_;
    std::deque<Task> tasks_; ///< Those from `next_` on have not been taken by a thread.
    std::size_t next_ = 0;
    bool stopping_ = false;
};

} // namespace velkarn::storage
