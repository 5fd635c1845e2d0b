#include "browser/ui/app/drive_watcher.h"

#include <gmock/gmock.h>

namespace velkarn::browser {
namespace {

using testing::ElementsAre;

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
    const DriveChanges changes = CompareDrives(before, now, {"sda", "sdc", "sdd", "sr0", "loop0"});
    EXPECT_THAT(changes.arrived, ElementsAre(u"/media/stick", u"/media/image", u"/media/bound"));
    EXPECT_THAT(changes.removed, ElementsAre(u"/media/old"));
}

} // namespace
} // namespace velkarn::browser
