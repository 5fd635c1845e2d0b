#include "base/xfile.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::Not;
using Tree = std::map<std::string, std::string>;

class Shred : public testing::Test {
protected:
    void Make(const Tree& files) const
    {
        for (const auto& [name, contents] : files)
            test::WriteFile(dir_ / name, contents);
    }
    test::Outcome Run(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), test::ProgramPath("Shred"));
        return test::RunCommand(arguments, {.folder = dir_.path()});
    }
    Tree Left() const { return test::Snapshot(dir_.path()); }
    dori::xfile Hold(std::string_view name) const
    {
        using namespace dori;
        return {xstring::from_native(dir_ / name), Access::Read, Disposition::OpenExisting, Share::Read};
    }

    test::TempDir dir_;
};

TEST_F(Shred, RemovesAnAwkwardTreeAndNothingOutsideIt)
{
    Make({{"outside/file", "kept"}});
    const Tree outside = Left();
    Make({{"tree/a", "1"},
          {"tree/A", "2"},
          {"tree/.dot/.file", "3"},
          {"tree/\xFF\xFE", "4"},
          {"tree/line\nbreak", ""},
          {"tree/locked/read-only", test::Noise(100'000)}});
    test::MakeDirs(dir_ / "tree/empty");
    chmod((dir_ / "tree/locked/read-only").c_str(), 0);
    chmod((dir_ / "tree/locked").c_str(), 0);
    ASSERT_EQ(mkfifo((dir_ / "tree/fifo").c_str(), 0600), 0);
    for (const auto& [link, target] :
         {std::pair{"to-file", "../outside/file"}, {"to-folder", "../outside"}, {"dangling", "nowhere"}})
        ASSERT_EQ(symlink(target, (dir_ / "tree/" + link).c_str()), 0);

    const test::Outcome outcome = Run({"/I", dir_ / "tree", "/S", "3"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_THAT(outcome.output, testing::StartsWith("\nCommand Line Shredder version 2.0\n"));
    EXPECT_THAT(outcome.output, Not(HasSubstr("Unknown message")));
    EXPECT_EQ(Left(), outside);
}

TEST_F(Shred, TakesJustWhatItsArgumentsName)
{
    const Tree files{{"*", ""}, {"a", ""}, {"a ", ""}, {"b.tmp", ""}, {"B.TMP", ""}, {"d/c\xE9", ""}};
    const struct {
        std::vector<std::string> arguments;
        std::string list;
        std::vector<std::string> gone;
        int exit_code = 0;
    } cases[] = {
        {{}, "", {}},
        {{"/I", "*"}, "", {"*"}},
        {{"/I", "?"}, "", {"*", "a", "d", "d/c\xE9"}},
        {{"-i", "*.tmp", "b.tmp", "missing", "missing/../a"}, "", {"b.tmp"}},
        {{"/I", "d/", "d/c\xE9", "a"}, "", {"d", "d/c\xE9", "a"}},
        {{"/L", "list"}, "\n  b.tmp \r\na \n", {"b.tmp", "a "}},
        {{"/L", "list"}, "d/c\xE9\n", {"d/c\xE9"}},
        {{"/I", ".", "a"}, "", {"a"}, 1},
        {{"/I", "a", "/S", "10"}, "", {}, 1},
        {{"/I", "a", "/L", "missing"}, "", {}, 1},
        {{"/D"}, "", {}, 1},
    };
    for (const auto& [arguments, list, gone, exit_code] : cases) {
        Make(files);
        Make({{"list", list}});
        Tree expected = Left();
        for (const std::string& name : gone)
            expected.erase(name);
        const test::Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exit_code, exit_code) << outcome.output;
        EXPECT_EQ(Left(), expected) << testing::PrintToString(arguments) << list;
    }
}

TEST_F(Shred, APassCountOutsideItsRangeSaysWhichCountsItTakes)
{
    Make({{"a", "a"}});
    const test::Outcome outcome = Run({"/I", "a", "/S", "10"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output, HasSubstr("The number of passes after -S must be from 0 to 9.\n"));
    EXPECT_EQ(Left(), (Tree{{"a", "a"}}));
}

TEST_F(Shred, FileInUseStaysIsNamedAndFailsTheRun)
{
    Make({{"tree/sub/open.edc", "precious"}, {"tree/other", "1"}, {"zzz", "2"}});
    const dori::xfile held = Hold("tree/sub/open.edc");
    const test::Outcome outcome = Run({"/I", "tree", "zzz"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output, HasSubstr("\"open.edc\" could not be shredded.\nThe file is in use"));
    // The folder left behind is told as the text stands, which ends its own line.
    EXPECT_THAT(outcome.output, HasSubstr("removed after shredding.\n"));
    EXPECT_THAT(outcome.output, Not(HasSubstr("removed after shredding.\n\n")));
    EXPECT_EQ(Left(),
              (Tree{{"tree", "<folder>"}, {"tree/sub", "<folder>"}, {"tree/sub/open.edc", "precious"}}));
}

TEST_F(Shred, InterruptGivesTheNamesBack)
{
    Make({{"tree/open.edc", "precious"}, {"zzz", "untouched"}});
    const Tree before = Left();
    const dori::xfile held = Hold("tree/open.edc");
    test::Process shred({test::ProgramPath("Shred"), "/I", dir_ / "tree", dir_ / "zzz"});
    ASSERT_TRUE(test::Eventually([&] { return !test::Exists(dir_ / "tree"); }));
    shred.signal(SIGINT);
    EXPECT_EQ(shred.wait().exit_code, 1);
    EXPECT_EQ(Left(), before);
}

TEST_F(Shred, AKilledRunIsFinishedByTheNext)
{
    const std::string secret = test::Noise(1 << 20, 7);
    const auto plaintext_left = [&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
            if (entry.is_regular_file() &&
                test::ReadFile(entry.path()).find(secret.substr(0, 64)) != std::string::npos)
                return true;
        return false;
    };
    const auto files_left = [&] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    };
    constexpr std::size_t kFiles = 40;
    // Killed once the tree has lost its name, once the first file is emptied, and once half of them are gone.
    const std::vector<std::function<bool()>> moments{
        [&] { return !test::Exists(dir_ / "tree"); },
        [&] {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
                if (entry.is_regular_file() && entry.file_size() == 0)
                    return true;
            return false;
        },
        [&] { return files_left() <= kFiles / 2; },
    };
    for (std::size_t moment = 0; moment < moments.size(); ++moment) {
        for (std::size_t i = 0; i < kFiles; ++i)
            Make({{"tree/" + std::string(i % 2 ? "sub/" : "") + "file" + std::to_string(i), secret}});
        test::Process killed({test::ProgramPath("Shred"), "/I", dir_ / "tree", "/S", "9"});
        // The run renames and removes while the tree is looked at, which may end a look halfway.
        ASSERT_TRUE(test::Eventually([&] {
            try {
                return moments[moment]();
            } catch (const std::filesystem::filesystem_error&) {
                return false;
            }
        })) << moment;
        killed.signal(SIGKILL);
        killed.wait();
        // It may have just finished.
        const bool unfinished = !Left().empty();

        const test::Outcome next = Run({"/I", dir_ / "tree"});
        EXPECT_EQ(next.exit_code, 0) << next.output;
        // Told once: as left behind when it was, else as not there.
        const auto left_behind =
            HasSubstr("/tree\" was left behind by a shredding run that ended before its work");
        const auto not_there = HasSubstr("/tree\" is not there, so nothing was shredded under that name.");
        if (unfinished)
            EXPECT_THAT(next.output, testing::AllOf(left_behind, Not(not_there))) << moment;
        else
            EXPECT_THAT(next.output, testing::AllOf(Not(left_behind), not_there)) << moment;
        EXPECT_EQ(Left(), Tree{}) << moment;
        EXPECT_FALSE(plaintext_left()) << moment;
    }
}

TEST_F(Shred, LeavesAMountInsideTheTreeAlone)
{
    if (test::RunCommand({"unshare", "-rm", "true"}).exit_code != 0)
        GTEST_SKIP() << "No mount namespaces here.";
    Make({{"tree/file", "1"}, {"volume/data", "kept"}});
    test::MakeDirs(dir_ / "tree/mount");
    const test::Outcome outcome =
        test::RunCommand({"unshare", "-rm", "sh", "-c", "mount --bind volume tree/mount && \"$0\" /I tree",
                          test::ProgramPath("Shred")},
                         {.folder = dir_.path()});
    EXPECT_EQ(outcome.exit_code, 1);
    // That text names the folder, so no heading goes before it.
    EXPECT_THAT(outcome.output, HasSubstr("\nAnother file system is mounted at \"mount\""));
    EXPECT_THAT(outcome.output, Not(HasSubstr("could not be shredded")));
    EXPECT_EQ(Left(), (Tree{{"tree", "<folder>"},
                            {"tree/mount", "<folder>"},
                            {"volume", "<folder>"},
                            {"volume/data", "kept"}}));
}

} // namespace
