#include "engines/storage/lane.h"

#include "base/thread.h"

namespace velkarn::storage {
namespace {

// Whoever feeds a lane does other work between its posts, and a backlog of some milliseconds' work keeps the
// lane busy meanwhile; the bytes bound the memory that it holds.
constexpr std::size_t kMaxBacklog = 256;
constexpr std::size_t kMaxBacklogBytes = 8 << 20;

} // namespace

Lane::~Lane()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    posted_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void Lane::Post(std::function<void()> task, std::size_t bytes)
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] {
        return unfinished_ < kMaxBacklog &&
               (unfinished_ == 0 || unfinished_bytes_ + bytes <= kMaxBacklogBytes);
    });
    if (failure_)
        std::rethrow_exception(failure_);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread(&Lane::Run, this);
        } catch (const std::system_error& error) {
            throw ThreadNotStarted(error, work_);
        }
    }
    tasks_.push_back({std::move(task), bytes});
    ++unfinished_;
    unfinished_bytes_ += bytes;
    posted_.notify_one();
}

void Lane::Wait()
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return unfinished_ == 0; });
    if (failure_)
        std::rethrow_exception(failure_);
}

void Lane::Reset()
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return unfinished_ == 0; });
    failure_ = nullptr;
}

void Lane::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (stopping_)
            return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        std::exception_ptr failure = failure_;
        lock.unlock();
        try {
            if (!failure)
                task.work();
        } catch (...) {
            failure = std::current_exception();
        }
        task.work = nullptr;
        lock.lock();
        failure_ = std::move(failure);
        --unfinished_;
        unfinished_bytes_ -= task.bytes;
        finished_.notify_one();
    }
}

} // namespace velkarn::storage
