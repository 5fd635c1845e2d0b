#include "browser/ui/app/drive_watcher.h"
#include "support/core/files.h"

#include <gmock/gmock.h>

namespace velkarn::browser {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(DriveWatcher, AMediumInADriveThatWasThereIsNoArrival)
{
    const std::vector<platform::Mount> before{{.point = "/", .disk = "sda"},
                                              {.point = "/media/old", .removable = true, .disk = "sdc"}};
    const std::vector<platform::Mount> now{{.point = "/", .disk = "sda"},
                                           {.point = "/media/stick", .removable = true, .disk = "sdb"},
                                           {.point = "/media/disc", .removable = true, .disk = "sr0"},
                                           {.point = "/media/card", .removable = true, .disk = "sdd"},
                                           {.point = "/media/image", .disk = "loop0"},
                                           {.point = "/media/bound"}};
    const DriveChanges changes = CompareDrives(before, now, {"sdd", "sr0", "loop0"});
    EXPECT_THAT(changes.arrived, ElementsAre(u"/media/stick", u"/media/image", u"/media/bound"));
    EXPECT_THAT(changes.removed, ElementsAre(u"/media/old"));
}

TEST(DriveWatcher, EveryVolumeOfAStickArrivesAlsoWhenTheStickComesBack)
{
    const test::TempDir sysfs;
    const auto sectors = [&](const char* drive, const char* size) {
        test::WriteFile(sysfs / (std::string("block/") + drive + "/size"), std::string(size) + '\n');
    };
    // A card reader stands empty; a stick is there, as after it was unmounted, pulled and put in again.
    sectors("sdb", "0");
    sectors("sdc", "15728640");
    std::vector<std::string> empty = platform::ListEmptyDrives(sysfs.path());

    const std::vector<platform::Mount> system{{.point = "/", .disk = "sda"}};
    std::vector<platform::Mount> now = system;
    now.push_back({.point = "/media/stick", .removable = true, .disk = "sdc"});
    now.push_back({.point = "/media/card", .removable = true, .disk = "sdb"});
    sectors("sdb", "31116288");
    DriveChanges changes =
        CompareDrives(system, now, std::exchange(empty, platform::ListEmptyDrives(sysfs.path())));
    EXPECT_THAT(changes.arrived, ElementsAre(u"/media/stick"));

    // The stick's second volume, mounted later.
    std::vector<platform::Mount> later = now;
    later.push_back({.point = "/media/stick 2", .removable = true, .disk = "sdc"});
    changes = CompareDrives(now, later, empty);
    EXPECT_THAT(changes.arrived, ElementsAre(u"/media/stick 2"));
    EXPECT_THAT(changes.removed, IsEmpty());
}

} // namespace
} // namespace velkarn::browser
