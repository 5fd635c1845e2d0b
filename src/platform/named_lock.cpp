#include "platform/named_lock.h"

#include "platform/runtime_folder.h"
#include "platform/system_call.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

// Every taker opens the file for itself, so the kernel keeps threads apart as it does processes, and can say
// who holds the lock without anybody taking it. All that is left to do here is to count a thread's nested
// takings.
struct Hold {
    Descriptor file;
    pid_t process = 0;
    pid_t thread = 0;
    unsigned depth = 0;
};

struct Holds {
    std::mutex mutex;
    std::map<std::string, Hold> by_path;
};

Holds& AllHolds()
{
    // Never destroyed: static objects take locks in their destructors.
    static Holds& holds = *new Holds;
    return holds;
}

Result<int> Control(int file, int command, struct flock lock)
{
    return Retry([&] { return fcntl(file, command, &lock); });
}

Result<Descriptor> OpenLockFile(const std::string& path)
{
    // Asked anew each time, because a cleaner of /tmp may have removed the folder.
    if (const auto folder = RuntimeFolder(); !folder)
        return folder.failure();
    // Such cleaners spare a sticky file, and a key server holds its lock for weeks.
    constexpr mode_t kMode = kPrivateFileMode | S_ISVTX;
    return Own(Retry([&] { return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kMode); }));
}

Result<Descriptor> Acquire(const std::string& path, int timeout_ms)
{
    for (Deadline deadline(timeout_ms);;) {
        auto file = OpenLockFile(path);
        if (!file)
            return file;
        const auto locked =
            Control(file->get(), timeout_ms < 0 ? F_OFD_SETLKW : F_OFD_SETLK, {.l_type = F_WRLCK});
        if (locked)
            return file;
        if (locked.error() != EAGAIN && locked.error() != EACCES)
            return locked.failure();
        if (!deadline.pause())
            return Failure{ETIMEDOUT};
    }
}

} // namespace

Result<NamedLock> NamedLock::open(std::string_view name)
{
    auto path = RuntimePath("lock", name);
    if (!path)
        return path.failure();
    return NamedLock(*std::move(path));
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : path_(std::move(other.path_)), taken_(std::exchange(other.taken_, 0))
{}

NamedLock::~NamedLock()
{
    while (taken_ > 0)
        unlock();
}

Result<> NamedLock::lock(int timeout_ms)
{
    Holds& holds = AllHolds();
    std::unique_lock guard(holds.mutex);
    Hold& hold = holds.by_path[path_];
    if (hold.thread != gettid()) {
        guard.unlock();
        auto file = Acquire(path_, timeout_ms);
        if (!file)
            return file.failure();
        guard.lock();
        hold = {*std::move(file), getpid(), gettid()};
        taken_ = 0;
    }
    ++hold.depth;
    ++taken_;
    return {};
}

void NamedLock::unlock()
{
    Holds& holds = AllHolds();
    const std::scoped_lock guard(holds.mutex);
    Hold& hold = holds.by_path[path_];
    if (taken_ > 0)
        --taken_;
    if (hold.depth == 0 || --hold.depth > 0)
        return;
    // Closing is not enough while a child has a copy of the descriptor; but a child must not free its
    // parent's lock.
    if (hold.process == getpid())
        (void)Control(hold.file.get(), F_OFD_SETLK, {.l_type = F_UNLCK});
    hold = {};
}

bool NamedLock::is_held() const
{
    const auto file = OpenLockFile(path_);
    struct flock lock = {.l_type = F_WRLCK};
    return file && fcntl(file->get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

} // namespace platform
