#pragma once

#include <condition_variable>
#include <mutex>

namespace dori {

/// As a time-out in milliseconds: no limit.
inline constexpr int kInfinite = -1;

/// Starts unsignalled. An auto-reset event releases one waiter for each set(); a manual one stays set.
class xevent {
public:
    explicit xevent(bool auto_reset) : auto_reset_(auto_reset) {}

    void set();
    void reset();
    /// False only when the time ran out.
    bool wait(int milliseconds = kInfinite);

private:
    const bool auto_reset_;
    bool signalled_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

/// Waits until `done` holds; false when the time ran out first.
template <class Predicate>
bool WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, int milliseconds,
               Predicate done)
{
    if (milliseconds >= 0)
        return changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
    changed.wait(lock, done);
    return true;
}

} // namespace dori
