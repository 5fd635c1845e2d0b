#include "base/file_system.h"
#include "dataset/lib/script.h"
#include "frontends/monitor/drive_monitor.h"
#include "suite/options.h"
#include "support/gui/gui_test.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"
#include "ui/runner.h"

#include <QMessageBox>

#include <filesystem>

#include <sys/stat.h>

namespace velkarn::frontends {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;

class DriveMonitorTest : public test::GuiTest {
protected:
    DriveMonitorTest()
    {
        test::UseQuickKeys();
        // The Shredder outlives the test, and must not wait for somebody to read a box.
        SetBooleanOption(BooleanOption::ReportAsyncErrors, false);
        test::WriteFile(folder / "letter.txt", "letter");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    /// A script at `path` whose backup goes to the folder "made" on the drive that holds it, unless another
    /// target is given.
    void WriteScript(const std::string& path, bool shred_after = false, std::string target = {},
                     dslib::name_conflict conflict = dslib::name_conflict::create_another)
    {
        if (target.empty())
            target = folder / (path.substr(0, path.find('/')) + "/made");
        test::MakeDirs(target);
        dslib::backup_job job{.target_dir = xstring::from_native(target),
                              .shred_after = shred_after,
                              .name_conflict = conflict,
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

    EXPECT_THAT(test::Snapshot(folder / "stick/made"), ElementsAre(Key("my one.ebk"), Key("two.ebk")));
    EXPECT_EQ(test::StoredTree(folder / "stick/made/two.ebk").at("letter.txt"), "letter");
}

TEST_F(DriveMonitorTest, AScriptThatShredsNeedsAYes)
{
    WriteScript("stick/thief.bk", true);
    DriveMonitor monitor([this] { return mounts; });
    Mount("stick");
    ExpectDialog("messageBox", [](QWidget& box) { test::PressKey(box, Qt::Key_Return); });
    monitor.OnDeviceChange();
    EXPECT_FALSE(test::Exists(folder / "stick/made/thief.ebk"));

    ++mounts[0].id;
    ExpectMessage("thief.bk", "yes");
    monitor.OnDeviceChange();
    EXPECT_TRUE(test::Exists(folder / "stick/made/thief.ebk"));
    // Until the Shredder is done, the letter stays under a name of its own beside the stick.
    EXPECT_TRUE(test::WaitUntil([&] { return ListDir(test::Path(folder.path())).size() == 1; }))
        << "the letter stays";
}

// A stranger's script may name any folder of the user's, and any password.
TEST_F(DriveMonitorTest, AScriptThatWritesOutsideItsDriveOrOverAFileNeedsAYes)
{
    const std::string mine = folder / "home/Documents/My Backups", on_stick = folder / "stick/Backups";
    test::MakeDirs(on_stick);
    test::MakeDirs(mine);
    test::Store(mine + "/Nightly.ebk", {folder / "letter.txt"}, StorageKind::Backup);
    test::Store(mine + "/Hourly.ebk", {folder / "letter.txt"}, StorageKind::Backup);
    test::Store(on_stick + "/Weekly.ebk", {folder / "letter.txt"}, StorageKind::Backup);
    std::filesystem::create_directory_symlink(mine, folder / "stick/Linked");
    const auto script = [&](const std::string& name, const std::string& target, const char* conflict) {
        test::WriteFile(folder / ("stick/" + name + ".bk"),
                        "TargetDir=" + target + "\nPassword=evil\nNaming=Name\nNameCoflictResolve=" +
                            conflict + "\nIncludePath=" + (folder / "letter.txt") + '\n');
    };
    script("Nightly", mine, "Replace");
    script("Weekly", on_stick, "Update");
    script("Monthly", mine, "CreateAnother");
    script("Daily", folder / "stick/Linked", "CreateAnother");
    script("Hourly", folder / "stick/Linked", "Replace");
    script("Fresh", on_stick, "Replace");
    const auto home = test::Snapshot(folder / "home");
    const auto backups = test::Snapshot(on_stick);

    DriveMonitor monitor([this] { return mounts; });
    Mount("stick");
    std::vector<std::string> asked;
    for (int i = 0; i < 5; ++i)
        ExpectDialog("messageBox", [&](QWidget& box) {
            asked.push_back(static_cast<QMessageBox&>(box).text().toStdString());
            test::PressKey(box, Qt::Key_Return); // No, the default.
        });
    monitor.OnDeviceChange();
    std::ranges::sort(asked);
    const auto names = [](const std::string& name, const std::string& what, const std::string& target) {
        return HasSubstr("/" + name + ".bk\". It would " + what + " \"" + target + "\"");
    };
    EXPECT_THAT(asked, ElementsAre(names("Daily", "write its backup to", mine + "/Daily.ebk"),
                                   names("Hourly", "replace the file", mine + "/Hourly.ebk"),
                                   names("Monthly", "write its backup to", mine + "/Monthly.ebk"),
                                   names("Nightly", "replace the file", mine + "/Nightly.ebk"),
                                   names("Weekly", "add to the backup", on_stick + "/Weekly.ebk")));
    // Only the script that writes a new file on its own drive has run.
    EXPECT_EQ(test::Snapshot(folder / "home"), home);
    auto backups_now = test::Snapshot(on_stick);
    EXPECT_EQ(backups_now.erase("Fresh.ebk"), 1u);
    EXPECT_EQ(backups_now, backups);
    EXPECT_EQ(test::StoredTree(mine + "/Nightly.ebk").at("letter.txt"), "letter");

    // With nobody to ask, such a script is not run, and the run says so.
    std::filesystem::remove(folder / "stick/Fresh.bk");
    ++mounts[0].id;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(EndLongCallsWithoutEvents());
    monitor.OnDeviceChange();
    ResumeEvents();
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("/stick/Nightly.bk\" on the drive that was just plugged in was not run"));
    EXPECT_EQ(test::Snapshot(folder / "home"), home);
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
        EXPECT_FALSE(test::Exists(folder / "stick/made/again.ebk"));
        test::PressKey(box, Qt::Key_Escape);
    });
    monitor.OnDeviceChange();
    EXPECT_TRUE(test::Exists(folder / "stick/made/again.ebk"));
    EXPECT_FALSE(test::Exists(folder / "asks/made/shred.ebk"));
    EXPECT_FALSE(test::Exists(folder / "gone/made/gone.ebk"));
}

} // namespace
} // namespace velkarn::frontends
