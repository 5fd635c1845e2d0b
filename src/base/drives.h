#pragma once

#include "base/xstring.h"

#include <cstdint>

namespace platform {
struct Mount;
}

namespace dori {

enum class DRIVE_KIND {
    Unknown = 0,
    NoRoot = 1,
    Fixed = 2,
    FixedUsb = 3,
    RemovableUsb = 4,
    Removable = 5,
    CdRom = 6,
    Network = 7,
    RamDisk = 8,
};

/// Of the mount that holds the path. The root file system is always Fixed, whatever it was booted from.
DRIVE_KIND GetDriveKind(const xstring& path);
DRIVE_KIND GetDriveKind(const platform::Mount& mount);
bool IsUsbDisk(const xstring& path);
/// The point of the mount that holds the path, with a trailing "/".
xstring GetMountPoint(const xstring& path);

struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0; ///< For this user.
};

/// Of the volume that holds the path, or would if the path existed.
DiskSpace GetDiskSpace(const xstring& path);

} // namespace dori
