#include "platform/runtime_folder.h"

#include "platform/file_types.h"
#include "platform/process.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sys/stat.h>

namespace platform {
namespace {

/// With the kind and the digest, this still fits a socket address.
constexpr std::size_t kReadablePartSize = 32;

bool IsPlain(char letter)
{
    return (letter >= '0' && letter <= '9') || (letter >= 'A' && letter <= 'Z') ||
           (letter >= 'a' && letter <= 'z');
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
    std::string display = Environment("DISPLAY");
    // ":1" and ":1.0" are the same server.
    const std::size_t colon = display.rfind(':');
    if (const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
        colon != std::string::npos && dot != std::string::npos)
        display.resize(dot);
    return display;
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
