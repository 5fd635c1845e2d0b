#include "platform/file_io.h"

#include "platform/system_call.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

constexpr unsigned kStatusFields = STATX_BASIC_STATS | STATX_BTIME;
constexpr std::uint64_t kStatusBlockSize = 512;
constexpr char kUserPrefix[] = "user.";

Timestamp ToTimestamp(const statx_timestamp& time)
{
    return {time.tv_sec, time.tv_nsec};
}

Result<FileStatus> ToStatus(const Result<int>& call, const struct statx& raw)
{
    if (!call)
        return call.failure();
    return FileStatus{
        .kind = KindOfMode(raw.stx_mode),
        .id = {makedev(raw.stx_dev_major, raw.stx_dev_minor), raw.stx_ino},
        .size = raw.stx_size,
        .allocated = raw.stx_blocks * kStatusBlockSize,
        .mode = raw.stx_mode & unsigned{ALLPERMS},
        .owner = raw.stx_uid,
        .group = raw.stx_gid,
        .hard_links = raw.stx_nlink,
        .mount_root = (raw.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0,
        .accessed = ToTimestamp(raw.stx_atime),
        .modified = ToTimestamp(raw.stx_mtime),
        .changed = ToTimestamp(raw.stx_ctime),
        .created = raw.stx_mask & STATX_BTIME ? ToTimestamp(raw.stx_btime) : Timestamp{},
    };
}

/// A time that is to stay is given as it stands, since some file systems (FAT and exFAT through FUSE among
/// them) ignore UTIME_OMIT and set the present time instead. Only when it cannot be read is it left out.
template <class Examine>
std::array<timespec, 2> ToTimes(std::optional<Timestamp> modified, std::optional<Timestamp> accessed,
                                const Examine& examine)
{
    if (!modified || !accessed) {
        if (const auto status = examine()) {
            modified = modified.value_or(status->modified);
            accessed = accessed.value_or(status->accessed);
        }
    }
    const auto convert = [](std::optional<Timestamp> time) {
        return time ? timespec{time->seconds, time->nanoseconds} : timespec{0, UTIME_OMIT};
    };
    return {convert(accessed), convert(modified)};
}

bool MayAccess(const At& object, int right)
{
    const auto allowed = PerformAt(Io::Query, object, [&](int folder, const char* name) {
        return faccessat(folder, name, right, AT_EACCESS);
    });
    return static_cast<bool>(allowed);
}

} // namespace

Result<FileStatus> Stat(const At& object, Links links)
{
    const int flags = AT_NO_AUTOMOUNT | (links == Links::NoFollow ? AT_SYMLINK_NOFOLLOW : 0);
    struct statx raw = {};
    const auto call = PerformAt(Io::Query, object, [&](int folder, const char* name) {
        return statx(folder, name, flags, kStatusFields, &raw);
    });
    return ToStatus(call, raw);
}

Result<FileStatus> Stat(int file)
{
    struct statx raw = {};
    const auto call = Perform(Io::Query, [&] { return statx(file, "", AT_EMPTY_PATH, kStatusFields, &raw); });
    return ToStatus(call, raw);
}

Result<> SetMode(int file, unsigned mode)
{
    return DropValue(Perform(Io::SetAttributes, [&] { return fchmod(file, mode); }));
}

Result<> SetMode(const At& object, unsigned mode)
{
    return DropValue(PerformAt(Io::SetAttributes, object, [&](int folder, const char* name) {
        return fchmodat(folder, name, mode, AT_SYMLINK_NOFOLLOW);
    }));
}

Result<> SetOwner(int file, unsigned owner, unsigned group)
{
    return DropValue(Perform(Io::SetAttributes, [&] { return fchown(file, owner, group); }));
}

Result<> SetTimes(int file, std::optional<Timestamp> modified, std::optional<Timestamp> accessed)
{
    const auto times = ToTimes(modified, accessed, [&] { return Stat(file); });
    return DropValue(Perform(Io::SetAttributes, [&] { return futimens(file, times.data()); }));
}

Result<> SetTimesOfNewFile(int file, Timestamp modified)
{
    const std::array<timespec, 2> times{timespec{0, UTIME_NOW},
                                        timespec{modified.seconds, modified.nanoseconds}};
    return DropValue(Perform(Io::SetAttributes, [&] { return futimens(file, times.data()); }));
}

Result<> SetTimes(const At& object, std::optional<Timestamp> modified, std::optional<Timestamp> accessed)
{
    const auto times = ToTimes(modified, accessed, [&] { return Stat(object); });
    return DropValue(PerformAt(Io::SetAttributes, object, [&](int folder, const char* name) {
        return utimensat(folder, name, times.data(), AT_SYMLINK_NOFOLLOW);
    }));
}

bool IsExecutable(const At& file)
{
    return Stat(file, Links::Follow).value_or({}).kind == FileKind::File && MayAccess(file, X_OK);
}

bool IsWritable(const At& object)
{
    return MayAccess(object, W_OK);
}

Result<std::vector<std::string>> ListUserAttributes(int file)
{
    std::vector<std::string> names;
    std::string list(XATTR_LIST_MAX, '\0');
    const auto size = Perform(Io::Query, [&] { return flistxattr(file, list.data(), list.size()); });
    if (size.error() == ENOTSUP)
        return names;
    if (!size)
        return size.failure();

    for (std::size_t start = 0; start < static_cast<std::size_t>(*size);) {
        const std::string_view name = &list[start];
        if (name.starts_with(kUserPrefix))
            names.emplace_back(name.substr(sizeof kUserPrefix - 1));
        start += name.size() + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

Result<std::string> GetUserAttribute(int file, const std::string& name)
{
    const std::string key = kUserPrefix + name;
    std::string value(XATTR_SIZE_MAX, '\0');
    const auto size =
        Perform(Io::Query, [&] { return fgetxattr(file, key.c_str(), value.data(), value.size()); });
    if (!size)
        return size.failure();
    return value.substr(0, static_cast<std::size_t>(*size));
}

Result<> SetUserAttribute(int file, const std::string& name, const std::string& value)
{
    const std::string key = kUserPrefix + name;
    return DropValue(Perform(Io::SetAttributes,
                             [&] { return fsetxattr(file, key.c_str(), value.data(), value.size(), 0); }));
}

Result<> RemoveUserAttribute(int file, const std::string& name)
{
    const std::string key = kUserPrefix + name;
    return DropValue(Perform(Io::SetAttributes, [&] { return fremovexattr(file, key.c_str()); }));
}

bool SupportsUserAttributes(const std::string& path)
{
    const auto probe = Perform(Io::Query, [&] { return getxattr(path.c_str(), "user.velkarn", nullptr, 0); });
    return probe || probe.error() == ENODATA;
}

Result<VolumeSpace> StatVolume(int file)
{
    struct statvfs raw = {};
    if (const auto call = Perform(Io::Query, [&] { return fstatvfs(file, &raw); }); !call)
        return call.failure();
    return VolumeSpace{raw.f_blocks * raw.f_frsize, raw.f_bavail * raw.f_frsize, raw.f_frsize,
                       (raw.f_flag & ST_RDONLY) != 0};
}

} // namespace platform
