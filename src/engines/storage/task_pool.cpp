#include "engines/storage/task_pool.h"

#include "base/thread.h"

namespace velkarn::storage {

TaskPool::~TaskPool()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    posted_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void TaskPool::Post(Task task)
{
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() <= idle_ || threads_.size() >= max_threads_) {
            posted_.notify_one();
            return;
        }
        try {
            threads_.emplace_back(&TaskPool::Run, this);
            return;
        } catch (const std::system_error& error) {
            // The threads that run already take the task on; without any, nothing would.
            if (threads_.empty()) {
                tasks_.pop_back();
                throw ThreadNotStarted(error, work_);
            }
        }
    }
    posted_.notify_one();
}

void TaskPool::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        posted_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        --idle_;
        if (stopping_)
            return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task(stopping_);
        task = nullptr;
        lock.lock();
    }
}

} // namespace velkarn::storage
