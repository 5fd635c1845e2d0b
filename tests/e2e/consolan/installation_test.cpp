#include "suite/catalogue.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// A user namespace of its own lets the test mount without privilege. What sysfs says of the drive is a tree
// of the test's making, put in place of the block devices; the mount table is the kernel's.
TEST(Installation, OnARemovableDriveRunsOnlyWhenMarkedAsPortable)
{
    constexpr int kCannotMount = 77;
    const TempDir folder;
    const std::string devices = folder / "sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/block/sdt";
    WriteFile(devices + "/removable", "1\n");
    WriteFile(devices + "/sdt1/partition", "1\n");
    MakeDirs(folder / "sys/class/block");
    fs::create_directory_symlink(devices + "/sdt1", folder / "sys/class/block/sdt1");

    const fs::path programs = fs::path(ProgramPath("Consolan")).parent_path();
    MakeDirs(folder / "stick");
    fs::copy(programs / "Consolan", folder / "stick/Consolan");
    fs::copy(programs / "Localization", folder / "stick/Localization", fs::copy_options::recursive);
    for (const char* name : {"written", "work", "drive"})
        MakeDirs(folder / name);

    constexpr const char* kPlugIn = R"(set -e
mount --bind "$1/sys/class/block" /sys/class/block || exit 77
mount -t overlay /dev/sdt1 -o "lowerdir=$1/stick,upperdir=$1/written,workdir=$1/work" "$1/drive" || exit 77
"$1/drive/Consolan" && echo "untagged: 0" || echo "untagged: $?"
touch "$1/drive/portable.tag"
"$1/drive/Consolan" >/dev/null && echo "tagged: 0" || echo "tagged: $?")";
    if (RunCommand({"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "true"}).exit_code != 0)
        GTEST_SKIP() << "No mount namespaces here.";
    const Outcome outcome =
        RunCommand({"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "--propagation", "private",
                    "sh", "-c", kPlugIn, "sh", folder.path()});
    if (outcome.exit_code == kCannotMount)
        GTEST_SKIP() << "A mount namespace here cannot mount an overlay: " << outcome.output;
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(velkarn::LookupMessage("ERR.REMOVABLE_DRIVE").native() + '\n' +
                                          folder.path() + "/drive/portable.tag\n"));
    EXPECT_THAT(outcome.output, HasSubstr("untagged: 1\n"));
    EXPECT_THAT(outcome.output, HasSubstr("tagged: 0\n"));
}

TEST(Installation, AFolderThatLacksSomeTextsIsRefusedInWordsEvenWhenItLacksTheTextsOfErrors)
{
    const TempDir folder;
    const fs::path programs = fs::path(ProgramPath("Consolan")).parent_path();
    fs::copy(programs / "Consolan", folder / "Consolan");
    fs::copy(programs / "Localization", folder / "Localization", fs::copy_options::recursive);
    const std::string texts = folder / "Localization/";
    const std::string refusal = velkarn::LookupMessage("ERR.INVALID_INSTALLATION").native() + '\n';
    const std::pair<const char*, std::string> steps[] = {
        {"ZAD.409", refusal + texts + "ZAD.409\n"},
        {"ERR.409", refusal + texts + "ERR.409\n" + texts + "ZAD.409\n"},
    };
    for (const auto& [removed, output] : steps) {
        fs::remove(texts + removed);
        const Outcome outcome = RunCommand({folder / "Consolan"});
        EXPECT_EQ(outcome.exit_code, 1) << removed;
        EXPECT_THAT(outcome.output, HasSubstr(output)) << removed;
    }
}

} // namespace
} // namespace test
