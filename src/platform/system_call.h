#pragma once

#include "platform/descriptor.h"
#include "platform/file_io.h"
#include "platform/io_faults.h"

#include <chrono>

/// For this folder's own sources only.
namespace platform::detail {

/// Makes a call that fails with -1 and errno, again when a signal interrupts it.
template <class Call>
auto Retry(Call call) -> Result<decltype(call())>
{
    for (;;) {
        if (const auto value = call(); value != -1)
            return value;
        if (errno != EINTR)
            return LastFailure();
    }
}

/// The same for a call that a test may fail.
template <class Call>
auto Perform(Io kind, Call call) -> Result<decltype(call())>
{
    if (const auto permitted = PermitIo(kind); !permitted)
        return permitted.failure();
    return Retry(call);
}

template <class T>
Result<> DropValue(const Result<T>& result)
{
    return result.failure();
}

inline Result<Descriptor> Own(const Result<int>& opened)
{
    if (!opened)
        return opened.failure();
    return Descriptor(*opened);
}

/// An At in the form that the kernel takes: the front of an overlong path is opened piece by piece.
class KernelPath {
public:
    explicit KernelPath(const At& at);

    int error() const { return error_; }
    int folder() const { return folder_; }
    const char* name() const { return name_; }

private:
    Descriptor opened_;
    int folder_;
    const char* name_;
    int error_ = 0;
};

/// Perform for a call that takes a folder descriptor and a name.
template <class Call>
auto PerformAt(Io kind, const At& at, Call call) -> Result<decltype(call(0, ""))>
{
    const KernelPath path(at);
    if (path.error())
        return Failure{path.error()};
    return Perform(kind, [&] { return call(path.folder(), path.name()); });
}

FileKind KindOfMode(unsigned mode);

/// The pieces between separators, empty ones included.
std::vector<std::string> Split(std::string_view text, char separator);
/// The absolute paths in a list like PATH.
std::vector<std::string> AbsolutePathsIn(std::string_view list);

/// One time-out spread over several waits.
class Deadline {
public:
    explicit Deadline(int timeout_ms);

    /// kForever when there is no limit.
    int remaining_ms() const;
    /// Sleeps a little, longer each time, for what cannot be polled. False once the time is up.
    bool pause();

private:
    bool limited_;
    std::chrono::steady_clock::time_point end_;
    std::chrono::microseconds pause_{100};
};

/// Waits for poll events; ETIMEDOUT when none comes.
Result<> WaitFor(int descriptor, short events, const Deadline& deadline);

} // namespace platform::detail
