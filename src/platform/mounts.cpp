#include "platform/mounts.h"

#include "platform/system_call.h"

#include <algorithm>
#include <cstdlib>
#include <poll.h>
#include <set>

namespace platform {

using namespace detail;

namespace {

constexpr char kMountTable[] = "/proc/self/mountinfo";

constexpr std::string_view kPseudoTypes =
    " autofs binfmt_misc bpf cgroup cgroup2 configfs debugfs devpts devtmpfs efivarfs fusectl hugetlbfs "
    "mqueue nfsd"
    " nsfs proc pstore rpc_pipefs securityfs selinuxfs sysfs tracefs fuse.lxcfs fuse.portal ";
constexpr std::string_view kNetworkTypes =
    " 9p afs ceph cifs coda davfs glusterfs lustre ncpfs nfs nfs4 smb3 smbfs fuse.curlftpfs fuse.davfs2"
    " fuse.glusterfs fuse.gvfsd-fuse fuse.rclone fuse.s3fs fuse.sshfs ";

MountKind KindOfType(const std::string& type)
{
    const auto among = [word = ' ' + type + ' '](std::string_view types) {
        return types.find(word) != types.npos;
    };
    if (among(kPseudoTypes))
        return MountKind::Pseudo;
    if (among(kNetworkTypes))
        return MountKind::Network;
    if (among(" iso9660 udf "))
        return MountKind::Optical;
    if (among(" tmpfs ramfs "))
        return MountKind::Memory;
    return MountKind::Disk;
}

/// The table writes blanks, tabs, line breaks and backslashes as "\040" and the like.
std::string Unescape(const std::string& field)
{
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            text += static_cast<char>(std::strtol(field.substr(at + 1, 3).c_str(), nullptr, 8));
            at += 3;
        } else {
            text += field[at];
        }
    }
    return text;
}

std::string LastComponent(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

/// Fills in what sysfs knows of a block device and, for an encrypted or logical volume, of those beneath it.
void DescribeDevice(const std::string& link, Mount& mount)
{
    const auto device = RealPath(link);
    if (!device)
        return;
    const std::string disk = Stat(*device + "/partition") ? device->substr(0, device->rfind('/')) : *device;

    mount.block_device = true;
    if (mount.disk.empty())
        mount.disk = LastComponent(disk);
    mount.loop |= LastComponent(disk).starts_with("loop");
    mount.usb |= disk.find("/usb", disk.rfind("/devices/")) != disk.npos;
    mount.removable |= ReadWholeFile(disk + "/removable").value_or("").starts_with('1');

    std::vector<FolderEntry> beneath;
    if (const auto slaves = OpenFolder(disk + "/slaves"))
        beneath = ListFolder(slaves->get()).value_or({});
    for (const FolderEntry& entry : beneath)
        DescribeDevice(disk + "/slaves/" + entry.name, mount);
    if (beneath.empty() && std::ranges::find(mount.hardware, LastComponent(disk)) == mount.hardware.end())
        mount.hardware.push_back(LastComponent(disk));
}

} // namespace

std::vector<Mount> ParseMounts(std::string_view mountinfo, const std::string& sysfs)
{
    enum Field { kId, kParent, kDevice, kRoot, kPoint, kOptions, kFirstOptional };
    enum FieldAfterDash { kType = 1, kSource, kVolumeOptions };

    std::vector<Mount> mounts;
    std::set<std::pair<std::string, std::string>> shown;
    for (const std::string& line : Split(mountinfo, '\n')) {
        const auto fields = Split(line, ' ');
        if (fields.size() <= kFirstOptional)
            continue;
        const auto dash = std::find(fields.begin() + kFirstOptional, fields.end(), "-");
        if (fields.end() - dash <= kVolumeOptions)
            continue;

        const bool subvolume =
            (dash[kVolumeOptions] + ',').find("subvol=" + fields[kRoot] + ',') != line.npos;
        const bool repeated = !shown.emplace(fields[kDevice], fields[kRoot]).second;
        Mount mount{
            .id = std::atoi(fields[kId].c_str()),
            .point = Unescape(fields[kPoint]),
            .source = Unescape(dash[kSource]),
            .type = dash[kType],
            .kind = KindOfType(dash[kType]),
            .read_only = fields[kOptions].starts_with("ro"),
            .bind = repeated || (fields[kRoot] != "/" && !subvolume),
        };
        // Some file systems on a disk show a device number of their own making, which starts with 0.
        if (!fields[kDevice].starts_with("0:"))
            DescribeDevice(sysfs + "/dev/block/" + fields[kDevice], mount);
        else if (mount.source.starts_with("/dev/"))
            DescribeDevice(sysfs + "/class/block/" + LastComponent(RealPathAsFarAsExists(mount.source)),
                           mount);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<BlockDevice> ListBlockDevices(const std::string& sysfs)
{
    std::vector<BlockDevice> devices;
    const auto block = OpenFolder(sysfs + "/block");
    if (!block)
        return devices;
    for (const FolderEntry& entry : ListFolder(block->get()).value_or({})) {
        // The kernel makes the entry anew for every device that comes.
        const auto status = Stat({block->get(), entry.name});
        if (!status)
            continue;
        const auto size = ReadWholeFile(sysfs + "/block/" + entry.name + "/size");
        devices.push_back(
            {.name = entry.name, .instance = status->id.inode, .empty = size.value_or("").starts_with('0')});
    }
    return devices;
}

Result<std::vector<Mount>> ListMounts()
{
    const auto table = ReadWholeFile(kMountTable);
    if (!table)
        return table.failure();
    return ParseMounts(*table);
}

const Mount* FindMount(const std::vector<Mount>& mounts, std::string_view path)
{
    const Mount* found = nullptr;
    for (const Mount& mount : mounts) {
        const std::size_t size = mount.point.size();
        const bool holds =
            path.starts_with(mount.point) && (size == 1 || path.size() == size || path[size] == '/');
        if (holds && (!found || size >= found->point.size()))
            found = &mount;
    }
    return found;
}

Result<Mount> MountOf(const std::string& path)
{
    const auto mounts = ListMounts();
    if (!mounts)
        return mounts.failure();
    const std::string absolute = path.starts_with('/') ? path : CurrentFolder().value_or("") + '/' + path;
    if (const Mount* mount = FindMount(*mounts, RealPathAsFarAsExists(absolute)))
        return *mount;
    return Failure{ENOENT};
}

bool IsPseudoFileSystem(const std::string& folder)
{
    const auto mount = MountOf(folder);
    return mount && mount->kind == MountKind::Pseudo;
}

Result<MountWatcher> MountWatcher::open()
{
    auto table = OpenFile(kMountTable);
    if (!table)
        return table.failure();
    return MountWatcher(*std::move(table));
}

bool MountWatcher::wait(int timeout_ms) const
{
    return static_cast<bool>(WaitFor(descriptor(), POLLPRI, Deadline(timeout_ms)));
}

} // namespace platform
