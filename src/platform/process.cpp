#include "platform/process.h"

#include "platform/file_io.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

std::string ExecutableLink(int pid)
{
    return "/proc/" + std::to_string(pid) + "/exe";
}

int termination_event = -1;

void OnTerminationSignal(int)
{
    const int interrupted_errno = errno;
    eventfd_write(termination_event, 1);
    errno = interrupted_errno;
}

Result<int> InstallTerminationHandlers()
{
    termination_event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (termination_event < 0)
        return LastFailure();
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        sigaction(number, &action, nullptr);
    return termination_event;
}

} // namespace

int ProcessId()
{
    return getpid();
}

unsigned UserId()
{
    return geteuid();
}

Result<std::string> OwnExecutablePath()
{
    // Asked once: the link gains a " (deleted)" when the program is upgraded while it runs.
    static const Result<std::string> path = ReadLink("/proc/self/exe");
    return path;
}

Result<std::string> ExecutablePathOf(int pid)
{
    return ReadLink(ExecutableLink(pid));
}

bool RunsExecutable(int pid, const std::string& path)
{
    const auto running = Stat(ExecutableLink(pid), Links::Follow);
    const auto named = Stat(path, Links::Follow);
    return running && named && running->id == named->id;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool HasDisplay()
{
    return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
}

void DisableCoreDumps()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

std::uint64_t CountThreadWaits()
{
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return 0;
    return static_cast<std::uint64_t>(usage.ru_nvcsw);
}

void RaiseDescriptorLimit()
{
    // Enough for the deepest tree that a walk takes, without handing programs that we start a limit that
    // some of them cannot live with.
    constexpr rlim_t kEnough = 65536;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kEnough : std::min(limit.rlim_max, kEnough);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::size_t DescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur);
}

void OverwriteArgument(char* argument, std::size_t offset)
{
    if (const std::size_t size = std::strlen(argument); offset < size)
        explicit_bzero(argument + offset, size - offset);
}

Result<int> WatchTerminationSignals()
{
    static const Result<int> descriptor = InstallTerminationHandlers();
    return descriptor;
}

} // namespace platform
