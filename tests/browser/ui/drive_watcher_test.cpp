#include "browser/ui/app/drive_watcher.h"
#include "support/core/files.h"

#include <gmock/gmock.h>

namespace velkarn::browser {
namespace {

using platform::BlockDevice;
using platform::Mount;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(DriveWatcher, AMediumInADriveThatWasThereIsNoArrival)
{
    const std::vector<Mount> before{{.point = "/", .disk = "sda"},
                                    {.point = "/media/old", .removable = true, .disk = "sdc"}};
    const std::vector<Mount> now{{.point = "/", .disk = "sda"},
                                 {.point = "/media/stick", .removable = true, .disk = "sdb"},
                                 {.point = "/media/disc", .removable = true, .disk = "sr0"},
                                 {.point = "/media/card", .removable = true, .disk = "sdd"},
                                 {.point = "/media/image", .disk = "loop0"},
                                 {.point = "/media/bound"}};
    EmptiedDrives emptied;
    emptied.Look({{"sda", 1, false}, {"sdd", 2, true}, {"sr0", 3, true}, {"loop0", 4, true}});
    const DriveChanges changes = CompareDrives(before, now, emptied);
    EXPECT_THAT(changes.arrived, ElementsAre(u"/media/stick", u"/media/image", u"/media/bound"));
    EXPECT_THAT(changes.removed, ElementsAre(u"/media/old"));
}

TEST(DriveWatcher, ADriveCountsAsOneForMediaOnceItStoodEmptyAndUntilItGoes)
{
    const std::vector<Mount> system{{.point = "/", .disk = "sda"}};
    const auto with = [&](std::vector<Mount> mounts) {
        mounts.insert(mounts.begin(), system.begin(), system.end());
        return mounts;
    };
    const Mount disc{.point = "/media/disc", .removable = true, .disk = "sr0"};
    const Mount stick{.point = "/media/stick", .removable = true, .disk = "sdb"};
    const Mount card{.point = "/media/card", .removable = true, .disk = "sdc"};

    // At the start the disc drive and the card reader stand empty, and a stick is in.
    EmptiedDrives emptied;
    emptied.Look({{"sda", 1, false}, {"sdb", 2, false}, {"sdc", 3, true}, {"sr0", 4, true}});
    emptied.Look({{"sda", 1, false}, {"sdb", 2, false}, {"sdc", 3, false}, {"sr0", 4, false}});
    EXPECT_THAT(CompareDrives(system, with({disc, stick, card}), emptied).arrived,
                ElementsAre(u"/media/stick"));

    // The stick's second volume comes later, and another disc after the first was unmounted and taken out
    // between two looks.
    Mount second = stick;
    second.point = "/media/stick 2";
    EXPECT_THAT(CompareDrives(with({stick, card}), with({stick, second, card, disc}), emptied).arrived,
                ElementsAre(u"/media/stick 2"));

    // The stick is pulled and put in again, and the card reader gives its name to another stick.
    emptied.Look({{"sda", 1, false}, {"sr0", 4, false}});
    emptied.Look({{"sda", 1, false}, {"sdb", 5, false}, {"sdc", 6, false}, {"sr0", 4, false}});
    const DriveChanges changes = CompareDrives(with({disc}), with({disc, stick, card}), emptied);
    EXPECT_THAT(changes.arrived, ElementsAre(u"/media/stick", u"/media/card"));
    EXPECT_THAT(changes.removed, IsEmpty());
}

} // namespace
} // namespace velkarn::browser
