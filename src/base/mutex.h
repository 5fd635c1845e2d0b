#pragma once

#include "base/xstring.h"
#include "platform/named_lock.h"

namespace dori {

/// A mutex that all of the user's programs know by its name. It belongs to a thread, which may take it again,
/// through any object of that name; it is freed when its process dies. Works with std::scoped_lock and
/// std::unique_lock.
class mutex {
public:
    explicit mutex(const xstring& name);

    void lock();
    [[nodiscard]] bool try_lock() { return wait(0); }
    /// False on time-out. Hand a success to `std::scoped_lock guard(std::adopt_lock, the_mutex)`.
    [[nodiscard]] bool wait(int milliseconds);
    void unlock() { lock_.unlock(); }

    /// Whether anybody holds it. Asking never makes another program's try_lock fail.
    bool is_held() const { return lock_.is_held(); }

private:
    xstring name_;
    platform::NamedLock lock_;
};

} // namespace dori
