#pragma once

#include "platform/descriptor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MountKind {
    Disk, ///< Anything that keeps files and is none of the kinds below.
    Optical,
    Network,
    Memory,
    Pseudo, ///< Shows the kernel's state, not files: proc, sysfs, devtmpfs and the like.
};

struct Mount {
    int id = 0;         ///< Unique among the mounts of one moment.
    std::string point;  ///< Without a trailing "/", except for the root.
    std::string source; ///< Such as "/dev/sdb1".
    std::string type;   ///< Such as "ext4".
    MountKind kind = MountKind::Disk;
    bool read_only = false;
    bool block_device = false;
    bool loop = false;
    bool bind = false; ///< Shows part of a file system, or one that an earlier mount shows.
    bool removable = false;
    bool usb = false;
    std::string disk; ///< The whole disk in sysfs, such as "sdb" for "/dev/sdb1"; empty when there is none.
    /// The disks that hold the data, below every encrypted or logical volume: "sdb" also for a volume that
    /// was unlocked from "/dev/sdb1".
    std::vector<std::string> hardware;

    bool operator==(const Mount&) const = default;
};

/// In the order of mounting.
Result<std::vector<Mount>> ListMounts();
/// The same from the text of a mountinfo file and a sysfs tree.
std::vector<Mount> ParseMounts(std::string_view mountinfo, const std::string& sysfs = "/sys");

/// An entry of sysfs's "block" folder: a whole disk, a drive or a loop device.
struct BlockDevice {
    std::string name; ///< Such as "sda" or "sr0".
    /// Tells a device from another that came under the same name, as a stick that was pulled and put in
    /// again.
    std::uint64_t instance = 0;
    /// Holds no medium now, as a disc drive or a card reader without one, or a loop device without its file.
    bool empty = false;

    bool operator==(const BlockDevice&) const = default;
};

/// Those that are there now.
std::vector<BlockDevice> ListBlockDevices(const std::string& sysfs = "/sys");

/// The mount whose point is the longest prefix of an absolute path without links; null when there is none.
const Mount* FindMount(const std::vector<Mount>& mounts, std::string_view path);
/// The mount that holds `path`, or would if the path existed. Links are resolved.
Result<Mount> MountOf(const std::string& path);

/// Whether a walk must stay out of this folder. Worth asking only where the device changes.
bool IsPseudoFileSystem(const std::string& folder);

class MountWatcher {
public:
    static Result<MountWatcher> open();

    /// Signals a change as an exceptional condition (POLLPRI), and is always readable. Polling it consumes
    /// the signal.
    int descriptor() const { return table_.get(); }
    /// Whether the mount table changed since the last poll, or does in time.
    bool wait(int timeout_ms) const;

private:
    explicit MountWatcher(Descriptor table) : table_(std::move(table)) {}

    Descriptor table_;
};

} // namespace platform
