#include "platform/system_call.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>

namespace platform::detail {

static_assert(At::kCurrentFolder == AT_FDCWD);

KernelPath::KernelPath(const At& at) : folder_(at.folder), name_(at.name.c_str())
{
    std::string_view rest = at.name;
    // The kernel would stop at the NUL, and act on another file.
    if (rest.find('\0') != rest.npos)
        error_ = EINVAL;

    while (!error_ && rest.size() >= PATH_MAX) {
        const std::size_t slash = rest.rfind('/', PATH_MAX - 2);
        const std::size_t next = rest.find_first_not_of('/', slash);
        if (next == rest.npos) {
            error_ = ENAMETOOLONG;
            return;
        }
        const std::string front(rest.substr(0, slash + 1));
        auto opened = Own(Retry([&] { return openat(folder_, front.c_str(), O_PATH | O_CLOEXEC); }));
        error_ = opened.error();
        opened_ = std::move(opened).value_or({});
        folder_ = opened_.get();
        rest.remove_prefix(next);
        name_ = rest.data();
    }
}

FileKind KindOfMode(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return FileKind::File;
    case S_IFDIR: return FileKind::Folder;
    case S_IFLNK: return FileKind::Link;
    default: return FileKind::Special;
    }
}

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> AbsolutePathsIn(std::string_view list)
{
    auto paths = Split(list, ':');
    std::erase_if(paths, [](const std::string& path) { return !path.starts_with('/'); });
    return paths;
}

Deadline::Deadline(int timeout_ms)
    : limited_(timeout_ms >= 0),
      end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms))
{}

int Deadline::remaining_ms() const
{
    if (!limited_)
        return kForever;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return std::max(0, static_cast<int>(left.count()));
}

bool Deadline::pause()
{
    constexpr std::chrono::microseconds kLongestPause{10'000};
    if (remaining_ms() == 0)
        return false;
    std::this_thread::sleep_for(pause_);
    pause_ = std::min(pause_ * 2, kLongestPause);
    return true;
}

Result<> WaitFor(int descriptor, short events, const Deadline& deadline)
{
    pollfd watched{descriptor, events, 0};
    const auto ready = Retry([&] { return poll(&watched, 1, deadline.remaining_ms()); });
    if (ready && *ready == 0)
        return Failure{ETIMEDOUT};
    return DropValue(ready);
}

} // namespace platform::detail
