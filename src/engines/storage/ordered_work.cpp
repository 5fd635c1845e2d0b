#include "engines/storage/ordered_work.h"

#include "base/thread.h"

#include <algorithm>

namespace velkarn::storage {
namespace {

// Each thread costs a few frames of memory, and the steps that run in order cannot keep more of them busy.
constexpr unsigned kMaxThreads = 12;

} // namespace

OrderedWork::OrderedWork(const Keyring& keys)
    : keys_(keys), max_threads_(std::clamp(std::thread::hardware_concurrency(), 2U, kMaxThreads))
{}

void OrderedWork::Submit(Work work, Finish finish)
{
    while (full())
        FinishOldest();
    if (threads_.size() < max_threads_ && threads_.size() <= tasks_.size()) {
        try {
            threads_.emplace_back([this, codec = std::make_unique<Codec>(keys_)] { Run(*codec); });
        } catch (const std::system_error& error) {
            // The threads that run already take the work on; without any, nothing would.
            if (threads_.empty())
                throw ThreadNotStarted(error, u"encrypt or decrypt the contents of files");
        }
    }
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back({std::move(work), std::move(finish)});
    }
    submitted_.notify_one();
}

void OrderedWork::Drain()
{
    while (!tasks_.empty())
        FinishOldest();
}

void OrderedWork::FinishReady()
{
    const auto oldest_done = [&] {
        const std::lock_guard lock(mutex_);
        return !tasks_.empty() && tasks_.front().done;
    };
    while (oldest_done())
        FinishOldest();
}

void OrderedWork::Stop() noexcept
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    submitted_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
    tasks_.clear();
}

void OrderedWork::FinishOldest()
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return tasks_.front().done; });
    const Task task = std::move(tasks_.front());
    tasks_.pop_front();
    --next_;
    lock.unlock();
    task.finish(task.failure);
}

void OrderedWork::Run(Codec& codec)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        submitted_.wait(lock, [&] { return stopping_ || next_ < tasks_.size(); });
        if (stopping_)
            return;
        Task& task = tasks_[next_++];
        lock.unlock();
        try {
            if (task.work)
                task.work(codec);
        } catch (...) {
            task.failure = std::current_exception();
        }
        lock.lock();
        task.done = true;
        if (&task == &tasks_.front())
            done_.notify_one();
    }
}

} // namespace velkarn::storage
