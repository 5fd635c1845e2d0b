#pragma once

#include "platform/descriptor.h"

#include <string>
#include <string_view>

namespace platform {

/// A lock that all of the user's processes know by its name. It belongs to a thread, which may take it again,
/// through any object of that name. It is freed when its process dies.
class NamedLock {
public:
    static Result<NamedLock> open(std::string_view name);

    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&&) = delete;
    /// Gives up what was taken through this object and not yet released.
    ~NamedLock();

    /// ETIMEDOUT when somebody else keeps it; a time-out of 0 tries once.
    Result<> lock(int timeout_ms = kForever);
    /// Once for each successful lock().
    void unlock();
    /// Whether anybody holds it, the caller included. Asking never gets in the way of a taker.
    bool is_held() const;

private:
    explicit NamedLock(std::string path) : path_(std::move(path)) {}

    std::string path_;
    unsigned taken_ = 0;
};

} // namespace platform
