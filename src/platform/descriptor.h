#pragma once

#include "platform/result.h"

#include <cstddef>
#include <initializer_list>

namespace platform {

/// Time-outs are in milliseconds; this one never ends.
constexpr int kForever = -1;

/// Owns a file descriptor. Every descriptor that this layer makes is close-on-exec.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    explicit operator bool() const { return number_ >= 0; }
    int get() const { return number_; }
    int release() { return std::exchange(number_, -1); }
    /// Reports a write error that the file system had put off. The descriptor is gone either way.
    Result<> close();
    /// Shares the position and the locks.
    Result<Descriptor> duplicate() const;

private:
    int number_ = -1;
};

/// The index of the first descriptor that has input or has hung up; ETIMEDOUT when none does in time.
Result<std::size_t> WaitReadable(std::initializer_list<int> descriptors, int timeout_ms);

/// Lets one thread end another's WaitReadable: the descriptor is readable from set() until reset().
class Wakeup {
public:
    static Result<Wakeup> create();

    int descriptor() const { return descriptor_.get(); }
    void set() const;
    void reset() const;

private:
    explicit Wakeup(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

    Descriptor descriptor_;
};

} // namespace platform
