#include "engines/storage/lane.h"

#include "base/thread.h"

namespace velkarn::storage {
namespace {

constexpr std::size_t kMaxBacklog = 12;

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

void Lane::Post(std::function<void()> task)
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return unfinished_ < kMaxBacklog; });
    if (failure_)
        std::rethrow_exception(failure_);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread(&Lane::Run, this);
        } catch (const std::system_error& error) {
            throw ThreadNotStarted(error, work_);
        }
    }
    tasks_.push_back(std::move(task));
    ++unfinished_;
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
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        std::exception_ptr failure = failure_;
        lock.unlock();
        try {
            if (!failure)
                task();
        } catch (...) {
            failure = std::current_exception();
        }
        task = nullptr;
        lock.lock();
        failure_ = std::move(failure);
        --unfinished_;
        finished_.notify_one();
    }
}

} // namespace velkarn::storage
