#include "platform/beneath.h"

#include "platform/system_call.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform {

using namespace detail;

namespace {

constexpr int kListFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kEnterFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr unsigned kBeneath = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
// The kernel asks for a retry when a rename elsewhere may have moved the walk; it rarely asks twice.
constexpr int kRaceRetries = 8;

int OpenAt2(int top, const char* path, int flags)
{
    open_how how{};
    // A link as the last component is refused by the resolution, and so reported as ELOOP like the others.
    how.flags = static_cast<unsigned>(flags & ~O_NOFOLLOW);
    how.resolve = kBeneath;
    for (int round = 0;; ++round) {
        const long opened = syscall(SYS_openat2, top, path, &how, sizeof how);
        if (opened >= 0 || errno != EAGAIN || round == kRaceRetries)
            return static_cast<int>(opened);
    }
}

// Where the kernel has no openat2, or the path is longer than it takes in one call: one component at a time,
// each opened relative to the one before it without following a link.
Result<Descriptor> WalkComponents(int top, std::string_view relative, int last_flags)
{
    std::vector<std::string> names;
    for (std::string& name : Split(relative, '/')) {
        if (!name.empty() && name != ".")
            names.push_back(std::move(name));
    }
    if (names.empty())
        return Own(Retry([&] { return openat(top, ".", last_flags); }));

    Descriptor held;
    int folder = top;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const char* name = names[index].c_str();
        auto next = Own(Retry(
            [&] { return openat(folder, name, index + 1 == names.size() ? last_flags : kEnterFlags); }));
        if (!next) {
            // O_PATH with O_NOFOLLOW opens a link itself, which O_DIRECTORY then refuses as ENOTDIR.
            struct stat seen {};
            if (next.error() == ENOTDIR && fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(seen.st_mode))
                return Failure{ELOOP};
            return next;
        }
        held = *std::move(next);
        folder = held.get();
    }
    return held;
}

Result<Descriptor> OpenWith(int top, std::string_view relative, int flags)
{
    if (relative.find('\0') != relative.npos)
        return Failure{EINVAL};
    // The kernel would let ".." through where it stays below the top; a path below a top never needs it.
    if (relative.starts_with('/') || std::ranges::count(Split(relative, '/'), "..") > 0)
        return Failure{EXDEV};
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
    if (const auto permitted = PermitIo(Io::Open); !permitted)
        return permitted.failure();
    auto opened = Own(Retry([&] { return OpenAt2(top, path.c_str(), flags); }));
    // A kernel without openat2, a filter that forbids it, or a path longer than one call takes.
    if (opened.error() == ENOSYS || opened.error() == EPERM || opened.error() == ENAMETOOLONG)
        return WalkComponents(top, relative, flags);
    return opened;
}

} // namespace

Result<Descriptor> OpenFolderBeneath(int top, std::string_view relative, FolderUse use)
{
    auto opened = OpenWith(top, relative, kListFlags);
    if (use == FolderUse::List || opened.error() != EACCES)
        return opened;
    return OpenWith(top, relative, kEnterFlags);
}

} // namespace platform
