#include "base/file_system.h"
#include "dataset/lib/script.h"
#include "frontends/monitor/drive_monitor.h"
#include "suite/options.h"
#include "support/gui/gui_test.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"

#include <sys/stat.h>

namespace velkarn::frontends {
namespace {

using testing::ElementsAre;
using testing::Key;

class DriveMonitorTest : public test::GuiTest {
protected:
    DriveMonitorTest()
    {
        test::UseQuickKeys();
        // The Shredder outlives the test, and must not wait for somebody to read a box.
        SetBooleanOption(BooleanOption::ReportAsyncErrors, false);
        test::WriteFile(folder / "letter.txt", "letter");
        test::MakeDirs(folder / "made");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    void WriteScript(const std::string& path, bool shred_after = false)
    {
        dslib::backup_job job{.target_dir = test::Path(folder / "made"),
                              .shred_after = shred_after,
                              .key_kind = dslib::key_kind::password,
                              .password = test::kPassword};
        test::WriteFile(folder / path, "");
        dslib::WriteBackupScript(test::Path(folder / path), job,
                                 {{{test::Path(folder / "letter.txt"), dslib::action::include_path}}});
    }

    platform::Mount& Mount(const std::string& name)
    {
        return mounts.emplace_back(platform::Mount{
            .id = static_cast<int>(mounts.size()), .point = folder / name, .block_device = true});
    }

    test::TempDir folder;
    std::vector<platform::Mount> mounts;
};

TEST_F(DriveMonitorTest, RunsTheScriptsOfEachNewDriveOnce)
{
    for (const char* script : {"old/old.bk", "stick/my one.bk", "stick/two.BK", "stick/deep/three.bk",
                               "image/loop.bk", "disc/cd.bk"})
        WriteScript(script);
    ASSERT_EQ(mkfifo((folder / "stick/pipe.bk").c_str(), 0600), 0);
    Mount("old");
    DriveMonitor monitor([this] { return mounts; });

    Mount("unreadable");
    Mount("image").loop = true;
    Mount("disc").kind = platform::MountKind::Optical;
    Mount("stick");
    monitor.OnDeviceChange();
    mounts.back().read_only = true;
    monitor.OnDeviceChange();

    EXPECT_THAT(test::Snapshot(folder / "made"), ElementsAre(Key("my one.ebk"), Key("two.ebk")));
    EXPECT_EQ(test::StoredTree(folder / "made/two.ebk").at("letter.txt"), "letter");
}

TEST_F(DriveMonitorTest, AScriptThatShredsNeedsAYes)
{
    WriteScript("stick/thief.bk", true);
    DriveMonitor monitor([this] { return mounts; });
    Mount("stick");
    ExpectDialog("messageBox", [](QWidget& box) { test::PressKey(box, Qt::Key_Return); });
    monitor.OnDeviceChange();
    EXPECT_FALSE(test::Exists(folder / "made/thief.ebk"));

    ++mounts[0].id;
    ExpectMessage("thief.bk", "yes");
    monitor.OnDeviceChange();
    EXPECT_TRUE(test::Exists(folder / "made/thief.ebk"));
    EXPECT_TRUE(test::WaitUntil([&] { return ListDir(test::Path(folder.path())).size() == 2; }))
        << "the letter stays";
}

TEST_F(DriveMonitorTest, ADriveThatIsPutBackWhileABoxIsOpenGetsItsTurnAfterwards)
{
    WriteScript("asks/shred.bk", true);
    WriteScript("stick/again.bk");
    WriteScript("gone/gone.bk");
    const platform::Mount stick = Mount("stick");
    DriveMonitor monitor([this] { return mounts; });
    Mount("asks");
    Mount("gone");
    ExpectDialog("messageBox", [&](QWidget& box) {
        mounts = {mounts[1]};
        monitor.OnDeviceChange();
        mounts.push_back(stick);
        monitor.OnDeviceChange();
        EXPECT_FALSE(test::Exists(folder / "made/again.ebk"));
        test::PressKey(box, Qt::Key_Escape);
    });
    monitor.OnDeviceChange();
    EXPECT_THAT(test::Snapshot(folder / "made"), ElementsAre(Key("again.ebk")));
}

} // namespace
} // namespace velkarn::frontends
