#include "platform/runtime_folder.h"

#include "platform/file_types.h"
#include "platform/process.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

/// With the kind and the digest, this still fits a socket address.
constexpr std::size_t kReadablePartSize = 32;

bool IsPlain(char letter)
{
    return (letter >= '0' && letter <= '9') || (letter >= 'A' && letter <= 'Z') ||
           (letter >= 'a' && letter <= 'z');
}

/// A server that the client reaches through its local socket: no host, "unix", or this machine's own name.
/// "localhost" is not among them: that is TCP, which is how a remote login forwards another server.
bool IsThisMachinesServer(std::string_view host)
{
    if (host.starts_with("unix/"))
        return true;
    if (host.empty() || host == "unix")
        return true;
    // Also on a machine that is itself named so.
    if (strcasecmp(std::string(host).c_str(), "localhost") == 0)
        return false;
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, sizeof name - 1) == 0 && strcasecmp(name, std::string(host).c_str()) == 0;
}

} // namespace

Result<std::string> RuntimeFolder()
{
    std::string folder = Environment("VELKARN_RUNTIME_DIR");
    if (folder.empty())
        folder = "/tmp/velkarn-" + std::to_string(UserId());

    if (mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return LastFailure();
    struct stat status = {};
    if (lstat(folder.c_str(), &status) != 0)
        return LastFailure();
    if (!S_ISDIR(status.st_mode) || status.st_uid != UserId())
        return Failure{EACCES};
    if ((status.st_mode & ACCESSPERMS) != kPrivateFolderMode &&
        chmod(folder.c_str(), kPrivateFolderMode) != 0)
        return LastFailure();
    return folder;
}

Result<std::string> RuntimePath(std::string_view kind, std::string_view name)
{
    const auto folder = RuntimeFolder();
    if (!folder)
        return folder;
    std::string readable(name.substr(0, kReadablePartSize));
    std::replace_if(
        readable.begin(), readable.end(), [](char letter) { return !IsPlain(letter); }, '_');
    return *folder + '/' + std::string(kind) + '.' + readable + '.' + NameDigest(name);
}

std::string SessionDisplay()
{
    if (std::string wayland = Environment("WAYLAND_DISPLAY"); !wayland.empty())
        return "wayland:" + wayland;
    const std::string display = Environment("DISPLAY");
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return display;
    // The screen is no part of the server.
    std::string number = display.substr(colon + 1);
    number.resize(std::min(number.find('.'), number.size()));
    if (!number.empty() &&
        std::ranges::all_of(number, [](char letter) { return letter >= '0' && letter <= '9'; }))
        number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    const std::string host = display.substr(0, colon);
    return (IsThisMachinesServer(host) ? std::string() : host) + ':' + number;
}

std::string NameDigest(std::string_view name)
{
    constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325;
    constexpr std::uint64_t kFnvPrime = 0x100000001B3;
    std::uint64_t digest = kFnvOffset;
    for (const char letter : name)
        digest = (digest ^ static_cast<unsigned char>(letter)) * kFnvPrime;

    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, digest);
    return text;
}

} // namespace platform
