#pragma once

#include "base/xstring.h"

#include <string>
#include <vector>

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

/// Of the mount that holds the path. The root file system is always Fixed, whatever it was booted from, and
/// so is every other file system on the disks that hold it, since they are not carried away while it runs.
DRIVE_KIND GetDriveKind(const xstring& path);
DRIVE_KIND GetDriveKind(const platform::Mount& mount);
/// The same with the disks that hold the root file system named.
DRIVE_KIND GetDriveKind(const platform::Mount& mount, const std::vector<std::string>& system_disks);
/// The point of the mount that holds the path, with a trailing "/".
xstring GetMountPoint(const xstring& path);

} // namespace dori
