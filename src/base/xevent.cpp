#include "base/xevent.h"

namespace dori {

void xevent::set()
{
    // Notified under the lock, because a released waiter may destroy the event at once.
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
}

void xevent::reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool xevent::wait(int milliseconds)
{
    std::unique_lock lock(mutex_);
    if (!WaitUntil(changed_, lock, milliseconds, [this] { return signalled_; }))
        return false;
    if (auto_reset_)
        signalled_ = false;
    return true;
}

} // namespace dori
