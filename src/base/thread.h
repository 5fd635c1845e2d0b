#pragma once

#include "base/error.h"
#include "base/xevent.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace dori {

/// For a thread that the system would not start: which work it was for, and why, in our words.
win_error ThreadNotStarted(const std::system_error& error, const xstring& work);

/// Base of a worker. run() uses the subclass's members, so the subclass's destructor must call stop().
class thread {
public:
    explicit thread(bool low_priority = false) : low_priority_(low_priority) {}
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;
    virtual ~thread();

    /// Does nothing while run() is working; a finished thread can be started again.
    void start();
    /// False when the time ran out; true when run() has returned or was never started.
    bool wait(int milliseconds = kInfinite);
    bool running() const;

    void request_stop();
    bool stop_requested() const { return stop_requested_; }
    /// Requests a stop and waits for run() to return.
    void stop();

    /// Throws what the last run() let escape, if anything.
    void rethrow_error() const;

protected:
    virtual void run() = 0;
    /// Called on the requesting thread. Override it to wake a run() that waits for something of its own.
    virtual void on_stop_requested() {}

private:
    void thread_entry();

    const bool low_priority_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread handle_;
    bool running_ = false;
    std::atomic<bool> stop_requested_ = false;
    std::exception_ptr error_;
};

/// A thread held as a member. Declared last, it is stopped before the members that its body uses are
/// destroyed.
class function_thread final : public thread {
public:
    explicit function_thread(std::function<void(thread&)> body, bool low_priority = false)
        : thread(low_priority), body_(std::move(body))
    {}
    ~function_thread() override { stop(); }

private:
    void run() override { body_(*this); }

    std::function<void(thread&)> body_;
};

} // namespace dori
