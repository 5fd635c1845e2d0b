#include "platform/mounts.h"

#include "platform/file_io.h"
#include "support/core/files.h"
#include "support/core/forked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sched.h>
#include <sys/mount.h>

namespace platform {
namespace {

constexpr char kTable[] = R"(21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw
22 21 0:5 / /proc rw - proc proc rw
23 21 8:17 / /media/my\040stick ro,nosuid shared:7 master:2 - vfat /dev/sdb1 rw
24 21 254:0 / /media/vault rw - ext4 /dev/mapper/vault rw
25 21 7:0 / /snap/x ro - squashfs /dev/loop0 ro
26 21 8:1 /srv /media/bound rw - ext4 /dev/sda1 rw
27 21 0:40 / /net rw - nfs4 host:/export rw
28 21 0:41 /@data /data rw - btrfs /dev/sdb1 rw,subvol=/@data
29 27 0:42 / /net rw - tmpfs  rw
cut short
)";

std::string Describe(const Mount& mount)
{
    constexpr const char* kKinds[] = {"disk", "optical", "network", "memory", "pseudo"};
    std::string text = mount.point + ": " + kKinds[static_cast<int>(mount.kind)];
    for (const auto& [set, word] : {std::pair{mount.read_only, " ro"},
                                    {mount.block_device, " block"},
                                    {mount.loop, " loop"},
                                    {mount.bind, " bind"},
                                    {mount.removable, " removable"},
                                    {mount.usb, " usb"}})
        text += set ? word : "";
    return text;
}

TEST(Mounts, AreDescribedFromTheTableAndSysfs)
{
    const test::TempDir sysfs;
    const std::string stick = sysfs / "devices/pci0/usb1/1-1/block/sdb";
    test::WriteFile(sysfs / "devices/pci0/ata1/block/sda/removable", "0\n");
    test::WriteFile(sysfs / "devices/pci0/ata1/block/sda/sda1/partition", "1\n");
    test::WriteFile(stick + "/removable", "1\n");
    test::WriteFile(stick + "/sdb1/partition", "1\n");
    for (const char* folder :
         {"devices/virtual/block/dm-0/slaves", "devices/virtual/block/loop0", "dev/block", "class/block"})
        test::MakeDirs(sysfs / folder);
    for (const auto& [link, target] : {std::pair{"dev/block/8:1", sysfs / "devices/pci0/ata1/block/sda/sda1"},
                                       {"dev/block/8:17", stick + "/sdb1"},
                                       {"class/block/sdb1", stick + "/sdb1"},
                                       {"devices/virtual/block/dm-0/slaves/sdb1", stick + "/sdb1"},
                                       {"dev/block/254:0", sysfs / "devices/virtual/block/dm-0"},
                                       {"dev/block/7:0", sysfs / "devices/virtual/block/loop0"}})
        ASSERT_TRUE(MakeLink(sysfs / link, target));

    const std::vector<Mount> mounts = ParseMounts(kTable, sysfs.path());
    const std::pair<const char*, const char*> cases[] = {
        {"/media/vaults", "/: disk block"},
        {"/proc/1", "/proc: pseudo"},
        {"/media/my stick", "/media/my stick: disk ro block removable usb"},
        {"/media/vault/a", "/media/vault: disk block removable usb"},
        {"/snap/x/", "/snap/x: disk ro block loop"},
        {"/media/bound", "/media/bound: disk block bind"},
        {"/data", "/data: disk block removable usb"},
        {"/net/a", "/net: memory"},
    };
    for (const auto& [path, description] : cases)
        EXPECT_EQ(Describe(*FindMount(mounts, path)), description);
    EXPECT_EQ(Describe(mounts.at(6)), "/net: network");
    // The disk is the outermost one, where a medium or an unlocked volume shows.
    for (const auto& [path, disk] : {std::pair{"/", "sda"},
                                     {"/media/my stick", "sdb"},
                                     {"/media/vault", "dm-0"},
                                     {"/snap/x", "loop0"},
                                     {"/net", ""}})
        EXPECT_EQ(FindMount(mounts, path)->disk, disk) << path;
    // The hardware is the innermost, which the system boots from and a user unplugs.
    using Disks = std::vector<std::string>;
    for (const auto& [path, hardware] : {std::pair{"/", Disks{"sda"}},
                                         {"/media/my stick", Disks{"sdb"}},
                                         {"/media/vault", Disks{"sdb"}},
                                         {"/snap/x", Disks{"loop0"}},
                                         {"/net", Disks{}}})
        EXPECT_EQ(FindMount(mounts, path)->hardware, hardware) << path;

    // A disc drive or a card reader without its medium has the size 0; one whose size cannot be read is taken
    // for a drive with its medium.
    for (const auto& [drive, size] : {std::pair{"sda", "976773168\n"}, {"sdb", "0\n"}, {"sr0", "0\n"}})
        test::WriteFile(sysfs / (std::string("block/") + drive + "/size"), size);
    test::MakeDirs(sysfs / "block/nvme0n1");
    const auto devices = [&] {
        std::vector<BlockDevice> listed = ListBlockDevices(sysfs.path());
        std::ranges::sort(listed, {}, &BlockDevice::name);
        return listed;
    };
    const std::vector<BlockDevice> first = devices();
    ASSERT_EQ(first.size(), 4U);
    const auto description = [](const BlockDevice& device) {
        return device.name + (device.empty ? " empty" : "");
    };
    EXPECT_EQ(description(first[0]) + ", " + description(first[1]) + ", " + description(first[2]) + ", " +
                  description(first[3]),
              "nvme0n1, sda, sdb empty, sr0 empty");
    // A device that comes again is another.
    test::WriteFile(sysfs / "block/sdb again/size", "0\n");
    std::filesystem::remove_all(sysfs / "block/sdb");
    std::filesystem::rename(sysfs / "block/sdb again", sysfs / "block/sdb");
    const std::vector<BlockDevice> second = devices();
    EXPECT_NE(second[2].instance, first[2].instance);
    EXPECT_EQ(second[3], first[3]);
    EXPECT_TRUE(ListBlockDevices(sysfs / "missing").empty());
}

TEST(Mounts, APathIsFollowedThroughLinksToItsMount)
{
    const test::TempDir dir;
    ASSERT_TRUE(MakeLink(dir / "link", "/proc"));
    EXPECT_EQ(MountOf(dir / "link/not/there")->point, "/proc");
    EXPECT_TRUE(IsPseudoFileSystem("/proc"));
    EXPECT_FALSE(IsPseudoFileSystem(dir.path()));
}

TEST(Mounts, TheWatcherSeesANewMountOnce)
{
    constexpr int kNotAllowed = 77;
    const test::TempDir dir;
    test::Forked mounter([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return kNotAllowed;
        const auto watcher = MountWatcher::open();
        const bool quiet_before = !watcher->wait(0);
        if (mount("none", dir.path().c_str(), "tmpfs", 0, nullptr) != 0)
            return kNotAllowed;
        return quiet_before && watcher->wait(0) && !watcher->wait(0) && Stat(dir.path())->mount_root ? 0 : 1;
    });
    const int outcome = mounter.wait();
    if (outcome == kNotAllowed)
        GTEST_SKIP() << "Mounting takes a privilege.";
    EXPECT_EQ(outcome, 0);
}

} // namespace
} // namespace platform
