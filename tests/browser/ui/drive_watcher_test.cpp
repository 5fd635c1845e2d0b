#include "browser/ui/app/drive_watcher.h"

#include <gmock/gmock.h>

namespace velkarn::browser {
namespace {

using testing::ElementsAre;

TEST(DriveWatcher, AMediumInADriveThatWasThereIsNoArrival)
{
    const std::vector<platform::Mount> before{{.point = "/", .disk = "sda"},
                                              {.point = "/media/old", .disk = "sdc"}};
    const std::vector<platform::Mount> now{{.point = "/", .disk = "sda"},
                                           {.point = "/media/stick", .disk = "sdb"},
                                           {.point = "/media/disc", .disk = "sr0"},
                                           {.point = "/media/card", .disk = "sdd"},
                                           {.point = "/media/image"}};
    const DriveChanges changes = CompareDrives(before, now, {"sda", "sdc", "sdd", "sr0"});
    EXPECT_THAT(changes.arrived, ElementsAre(u"/media/stick", u"/media/image"));
    EXPECT_THAT(changes.removed, ElementsAre(u"/media/old"));
}

} // namespace
} // namespace velkarn::browser
