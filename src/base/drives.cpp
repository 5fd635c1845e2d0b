#include "base/drives.h"

#include "base/path.h"
#include "platform/mounts.h"

#include <algorithm>

namespace dori {

using platform::MountKind;

DRIVE_KIND GetDriveKind(const xstring& path)
{
    const auto mount = platform::MountOf(path.native());
    return mount ? GetDriveKind(*mount) : DRIVE_KIND::Fixed;
}

DRIVE_KIND GetDriveKind(const platform::Mount& mount)
{
    // The disks that the system runs from stay where they are for as long as it runs.
    static const std::vector<std::string> system_disks = platform::MountOf("/").value_or({}).hardware;
    return GetDriveKind(mount, system_disks);
}

DRIVE_KIND GetDriveKind(const platform::Mount& mount, const std::vector<std::string>& system_disks)
{
    const auto on_system_disk = [&](const std::string& disk) {
        return std::ranges::find(system_disks, disk) != system_disks.end();
    };
    if (mount.point == "/" || std::ranges::any_of(mount.hardware, on_system_disk))
        return DRIVE_KIND::Fixed;
    switch (mount.kind) {
    case MountKind::Network: return DRIVE_KIND::Network;
    case MountKind::Optical: return DRIVE_KIND::CdRom;
    case MountKind::Memory: return DRIVE_KIND::RamDisk;
    case MountKind::Pseudo: return DRIVE_KIND::Unknown;
    case MountKind::Disk: break;
    }
    if (mount.removable)
        return mount.usb ? DRIVE_KIND::RemovableUsb : DRIVE_KIND::Removable;
    return mount.usb ? DRIVE_KIND::FixedUsb : DRIVE_KIND::Fixed;
}

xstring GetMountPoint(const xstring& path)
{
    return WithTrailingSlash(xstring::from_native(platform::MountOf(path.native()).value_or({}).point));
}

} // namespace dori
