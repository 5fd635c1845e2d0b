#include "base/thread.h"

#include "base/error.h"
#include "platform/thread_priority.h"

#include <system_error>

namespace dori {

win_error ThreadNotStarted(const std::system_error& error, const xstring& work)
{
    return win_error::from_errno(error.code().value(), u"Unable to start a thread to " + work);
}

thread::~thread()
{
    stop();
}

void thread::start()
{
    std::lock_guard lock(mutex_);
    if (running_)
        return;
    if (handle_.joinable())
        handle_.join();
    stop_requested_ = false;
    error_ = nullptr;
    try {
        handle_ = std::thread(&thread::thread_entry, this);
    } catch (const std::system_error& error) {
        throw win_error::from_errno(error.code().value());
    }
    running_ = true;
}

bool thread::wait(int milliseconds)
{
    std::unique_lock lock(mutex_);
    if (!WaitUntil(changed_, lock, milliseconds, [this] { return !running_; }))
        return false;
    if (handle_.joinable())
        handle_.join();
    return true;
}

bool thread::running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void thread::request_stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = true;
        changed_.notify_all();
    }
    on_stop_requested();
}

void thread::stop()
{
    request_stop();
    wait();
}

void thread::rethrow_error() const
{
    std::lock_guard lock(mutex_);
    if (error_)
        std::rethrow_exception(error_);
}

void thread::thread_entry()
{
    if (low_priority_)
        platform::LowerThreadPriority();
    std::exception_ptr error;
    try {
        run();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    running_ = false;
    changed_.notify_all();
}

} // namespace dori
