// Each program with windows does its main job once, as a real process on a real display.

#include "base/mutex.h"
#include "components/class_ids.h"
#include "dataset/lib/locations.h"
#include "e2e/desktop/desktop.h"
#include "shred/list_file.h"
#include "suite/options.h"
#include "support/cloud/fake_cloud.h"
#include "support/key_database/databases.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace velkarn {
namespace {

using test::Eventually;
using test::Exists;
using test::Path;

class MainJob : public testing::Test {
protected:
    MainJob()
    {
        test::UseQuickKeys();
        SetBooleanOption(BooleanOption::TipOfTheDay, false);
        test::WriteFile(letters + "/a.txt", "Dear reader");
        test::MakeDirs(out);
    }

    /// A script that backs the letters up into `out`.
    std::string WriteScript(const std::string& key_line = std::string("Password=") + test::kPassword)
    {
        const std::string script = dslib::DatasetPath(dslib::DatasetFile::BackupScript, u"Job").native();
        test::WriteFile(script, "TargetDir=" + out + '\n' + key_line + "\nIncludePath=" + letters + '\n');
        return script;
    }

    static bool HoldsTheLetter(const std::string& storage)
    {
        try {
            return test::StoredTree(storage)["letters/a.txt"] == "Dear reader";
        } catch (const std::exception&) {
            return false; // Not finished yet.
        }
    }

    void GiveKey() { desktop.Focus("Key Manager").Enter(test::kPassword); }
    void ChooseNewKey()
    {
        desktop.Focus("Key Manager").Enter(test::kPassword + std::string("\t") + test::kPassword);
    }

    test::TempDir folder;
    const std::string letters = folder / "letters";
    const std::string out = folder / "out";
    const std::string box = folder / "box.edc";
    test::Desktop desktop;
};

TEST_F(MainJob, BrowserOpensAContainerAndDecryptsIt)
{
    test::Store(box, {letters});
    test::Process& browser = desktop.Start("VelkarnBrowser", {box});
    GiveKey();
    desktop.Focus("^box.edc");
    desktop.Repeat(
        [&] {
            desktop.Press({"ctrl+a", "ctrl+d"});
        },
        [&] { return desktop.HasWindow("Destination"); });
    desktop.Focus("Destination").Enter(out);
    ASSERT_TRUE(Eventually([&] { return Exists(out + "/letters/a.txt"); }));
    desktop.Repeat([&] { desktop.Press({"ctrl+q"}); }, [&] { return !browser.running(); });
    EXPECT_EQ(browser.wait().exit_code, 0);
    EXPECT_EQ(test::Snapshot(out + "/letters"), test::Snapshot(letters));
}

TEST_F(MainJob, PellamEncryptsAList)
{
    SetBooleanOption(BooleanOption::KeepSourceFiles, true);
    test::Process& pellam =
        desktop.Start("Pellam", {"e", WriteListFile(u"List", {Path(letters)}, Path(out)).native()});
    ChooseNewKey();
    desktop.Repeat([&] { desktop.Press({"Return"}); }, [&] { return !pellam.running(); });
    EXPECT_EQ(pellam.wait().exit_code, 0);
    EXPECT_TRUE(HoldsTheLetter(out + "/letters.edc"));
}

TEST_F(MainJob, ShredderAsksAndShreds)
{
    test::Process& shredder =
        desktop.Start("Shredder", {"/list", WriteListFile(u"Shred", {Path(letters)}).native()});
    desktop.Focus("Shredder");
    EXPECT_TRUE(Exists(letters));
    desktop.Press({"alt+y"});
    EXPECT_EQ(shredder.wait().exit_code, 0);
    EXPECT_THAT(test::Snapshot(folder.path()), testing::ElementsAre(testing::Key("out")));
}

TEST_F(MainJob, DastrelRunsAScript)
{
    desktop.Start("Dastrel", {WriteScript()});
    desktop.Focus("^Job .* Dastrel").Press({"alt+t", "e"});
    EXPECT_TRUE(Eventually([&] { return HoldsTheLetter(out + "/Job.ebk"); }));
}

TEST_F(MainJob, VrWizardHandsANewScriptToDastrel)
{
    desktop.Start("VrWizard", {"NewBackup"});
    desktop.Focus("^New Backup").Enter("Photos");
    desktop.Focus("^Photos .* Dastrel").Press({"alt+x"});
    EXPECT_THAT(dslib::ListDatasets(dslib::DatasetFile::BackupScript), testing::ElementsAre(u"Photos"));
}

TEST_F(MainJob, BackupRunsAScript)
{
    EXPECT_EQ(desktop.Start("VelkarnBackup", {WriteScript()}).wait().exit_code, 0);
    EXPECT_TRUE(HoldsTheLetter(out + "/Job.ebk"));
}

TEST_F(MainJob, PerchelRunsAScriptWithAKeyMadeInCellarin)
{
    desktop.StartTray();
    test::Process& cellarin = desktop.Start("Cellarin", {"/p", "the database's own"});
    desktop.Focus("Cellarin").Press({"Insert"});
    ChooseNewKey();
    desktop.Focus("^Password$").Enter("work");
    desktop.Focus("Cellarin");

    WriteScript("Handle=work");
    test::Process& perchel = desktop.Start("Perchel");
    desktop.Repeat(
        [&] {
            desktop.Press({"Escape", "Escape"}).ClickTrayIcon();
            desktop.Press({"Down", "Right", "Down", "Return"});
        },
        [&] { return Exists(out + "/Job.ebk"); });
    EXPECT_TRUE(Eventually([&] { return HoldsTheLetter(out + "/Job.ebk"); }));

    desktop.Start("Perchel", {"/exit"});
    EXPECT_EQ(perchel.wait().exit_code, 0);
    desktop.Focus("Cellarin").Press({"alt+x"});
    EXPECT_EQ(cellarin.wait().exit_code, 0);
}

TEST_F(MainJob, PerchelTakesADoubleClickThoughTheFirstClickOpensItsMenu)
{
    constexpr int kOpenSettings = 3;
    SetIntegerOption(IntegerOption::TrayIconDoubleClickAction, kOpenSettings);
    desktop.StartTray();
    desktop.Start("Perchel");
    desktop.Repeat([&] { desktop.ClickTrayIcon(2); }, [&] { return desktop.HasWindow("Velkarn Settings"); });
}

TEST_F(MainJob, WardelStaysResidentUntilItIsToldToQuit)
{
    test::Process& wardel = desktop.Start("Wardel");
    ASSERT_TRUE(Eventually([] { return dori::mutex(u"VELKARN_MONITOR_ACTIVE_MUTEX").is_held(); }));
    EXPECT_EQ(desktop.Start("Wardel").wait().exit_code, 0);
    EXPECT_TRUE(wardel.running());
    desktop.Repeat([&] { desktop.Start("Wardel", {"/X"}).wait(); }, [&] { return !wardel.running(); });
    EXPECT_EQ(wardel.wait().exit_code, 0);
}

// A user namespace of its own lets the test mount without privilege. What sysfs says of the drive is a tree
// of the test's making, put in place of the block devices; the mount table is the kernel's.
TEST_F(MainJob, WardelRunsTheScriptsOfADriveThatArrives)
{
    const std::string devices = folder / "sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/block/sdt";
    test::WriteFile(devices + "/removable", "1\n");
    test::WriteFile(devices + "/sdt1/partition", "1\n");
    test::MakeDirs(folder / "sys/class/block");
    std::filesystem::create_directory_symlink(devices + "/sdt1", folder / "sys/class/block/sdt1");

    const std::string stick = folder / "stick", written = folder / "written";
    test::MakeDirs(stick + "/Backups");
    test::MakeDirs(written);
    test::MakeDirs(folder / "work");
    test::MakeDirs(folder / "drive");
    const std::string job =
        std::string("TargetDir=?:/Backups\nPassword=") + test::kPassword + "\nIncludePath=" + letters + '\n';
    test::WriteFile(stick + "/A.bk", job);
    test::WriteFile(stick + "/B.bk", job + "ShredAfter=Yes\n");
    test::WriteFile(stick + "/C.BK", job);

    constexpr const char* kPlugIn = R"(set -e
mount --bind "$1/sys/class/block" /sys/class/block
"$2" &
printf 'plug in? '
read answer
mount -t overlay /dev/sdt1 -o "lowerdir=$1/stick,upperdir=$1/written,workdir=$1/work" "$1/drive"
wait)";
    test::Process& drive =
        desktop.Run({"unshare", "--user", "--map-root-user", "--mount", "--propagation", "private", "sh",
                     "-c", kPlugIn, "sh", folder.path(), test::ProgramPath("Wardel")},
                    true);
    ASSERT_TRUE(Eventually([] { return dori::mutex(u"VELKARN_MONITOR_ACTIVE_MUTEX").is_held(); }))
        << drive.output();
    drive.answer("plug in? ", "");

    desktop.Focus("Velkarn Monitor").Press({"Return"}); // The default answer, No, for the script that shreds.
    EXPECT_TRUE(Eventually([&] { return HoldsTheLetter(written + "/Backups/A.ebk"); })) << drive.output();
    EXPECT_TRUE(Eventually([&] { return HoldsTheLetter(written + "/Backups/C.ebk"); })) << drive.output();
    desktop.Repeat([&] { desktop.Start("Wardel", {"/x"}).wait(); }, [&] { return !drive.running(); });
    EXPECT_EQ(drive.wait().exit_code, 0) << drive.output();
    EXPECT_FALSE(Exists(written + "/Backups/B.ebk"));
    EXPECT_TRUE(Exists(letters + "/a.txt"));
}

TEST_F(MainJob, SalvaneRecoversFromAWreckedDirectory)
{
    test::Store(box, {letters});
    constexpr std::size_t kIntoTheDirectory = 300;
    test::FlipByte(box, test::ReadFile(box).size() - kIntoTheDirectory);
    ASSERT_FALSE(HoldsTheLetter(box));

    test::Process& salvane = desktop.Start("Salvane");
    desktop.Focus("Recovery").Enter(box);
    desktop.Repeat([&] { desktop.Press({"ctrl+a"}).Enter(out); },
                   [&] { return desktop.HasWindow("Key Manager"); });
    GiveKey();
    desktop.Repeat([&] { desktop.Press({"Return"}); }, [&] { return !salvane.running(); });
    EXPECT_EQ(test::ReadFile(out + "/Velkarn Recovered Files/letters/a.txt"), "Dear reader");
}

TEST_F(MainJob, TokmereKeepsTheKeysOfALog)
{
    const std::string list = folder / "keys.yl";
    test::WriteFile(folder / "keys.csv", test::YubikeyLogLine(test::YubikeySecret()));
    test::Process& tokmere = desktop.Start("Tokmere");
    desktop.Focus("Tokmere").Press({"ctrl+n"});
    desktop.Focus("^New YubiKey List").Enter(list);
    ChooseNewKey();
    desktop.Focus("^keys.yl");
    const std::size_t empty_size = test::ReadFile(list).size();
    desktop.Press({"alt+e", "g"}).Focus("Log$").Enter(folder / "keys.csv");
    desktop.Repeat([&] { desktop.Press({"ctrl+q", "alt+y"}); }, [&] { return !tokmere.running(); });
    EXPECT_EQ(tokmere.wait().exit_code, 0);
    EXPECT_GT(test::ReadFile(list).size(), empty_size);
}

TEST_F(MainJob, TessalyChoosesTheCipherOfTheNextContainer)
{
    test::Process& tessaly = desktop.Start("Tessaly");
    desktop.Focus("Settings").Press({"alt+c", "s", "Return"});
    EXPECT_EQ(tessaly.wait().exit_code, 0);
    desktop.Start("Consolan", {"-E", "-I", letters, "-O", box, "-P", test::kPassword}).wait();
    EXPECT_THAT(test::ReadFile(box), testing::HasSubstr(std::string(AsChars(class_id::kSerpent.bytes))));
}

TEST_F(MainJob, EachUploaderSendsAFile)
{
    test::FakeCloud cloud;
    SetStringOption(StringOption::NimbrelRefreshToken, test::FakeCloud::kRefreshToken);
    SetStringOption(StringOption::StratelRefreshToken, test::FakeCloud::kRefreshToken);
    SetStringOption(StringOption::CirrantAccessToken, test::FakeCloud::kAccessToken);
    for (const std::string uploader : {"Nimbrel", "Cirrant", "Stratel"}) {
        test::WriteFile(folder / uploader, "backup");
        EXPECT_EQ(desktop.Start("Backup Uploaders/" + uploader, {folder / uploader}).wait().exit_code, 0);
        EXPECT_EQ(cloud.state().files[uploader], "backup");
        EXPECT_FALSE(Exists(folder / uploader));
    }
}

} // namespace
} // namespace velkarn
