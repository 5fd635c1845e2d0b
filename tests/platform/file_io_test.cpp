#include "platform/file_io.h"

#include "platform/io_faults.h"
#include "support/core/forked.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace platform {
namespace {

class FileIo : public testing::Test {
protected:
    const test::TempDir dir;
    const std::string file = dir / "file";
};

TEST_F(FileIo, OpensOnlyRegularFilesAndNeverBlocks)
{
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    test::WriteFile(file, "kept");
    ASSERT_TRUE(MakeLink(dir / "link", "file"));

    // Also when the caller says that it saw a regular file there, as it may have before the name changed
    // hands.
    for (const bool seen_regular : {false, true}) {
        for (const Access access : {Access::None, Access::Read, Access::Write}) {
            const OpenOptions options{.access = access, .seen_regular = seen_regular};
            EXPECT_EQ(OpenFile(dir / "fifo", options).error(), ENXIO);
            EXPECT_EQ(OpenFile("/dev/null", options).error(), ENXIO);
            EXPECT_EQ(OpenFile(dir.path(), options).error(), EISDIR);
            EXPECT_EQ(OpenFile(dir / "link",
                               {.access = access, .links = Links::NoFollow, .seen_regular = seen_regular})
                          .error(),
                      ELOOP);
        }
    }
    EXPECT_EQ(RemoveFile(file + '\0' + "other").error(), EINVAL);
    EXPECT_EQ(fcntl(OpenFile(dir / "link")->get(), F_GETFD), FD_CLOEXEC);
}

TEST_F(FileIo, RefusesAFifoThatArrivesBetweenTheLookAndTheOpen)
{
    test::WriteFile(file, "");
    const IoHook swap([&](Io kind) {
        if (kind == Io::Open && RemoveFile(file))
            mkfifo(file.c_str(), 0600);
        return 0;
    });
    EXPECT_EQ(OpenFile(file).error(), ENXIO);
}

TEST_F(FileIo, TwoOpenersAgreeExactlyWhenEachAllowsWhatTheOtherDoes)
{
    test::WriteFile(file, "");
    std::vector<OpenOptions> openers;
    for (const Access access : {Access::Read, Access::Write, Access::ReadWrite})
        for (const Share share : {Share::None, Share::Read, Share::ReadWrite})
            openers.push_back({.access = access, .share = share});
    const auto allows = [](const OpenOptions& holder, const OpenOptions& other) {
        return holder.share == Share::ReadWrite ||
               (holder.share == Share::Read && other.access == Access::Read);
    };

    for (std::size_t first = 0; first < openers.size(); ++first) {
        const auto held = OpenFile(file, openers[first]);
        ASSERT_TRUE(held);
        for (std::size_t second = 0; second < openers.size(); ++second) {
            const bool agree =
                allows(openers[first], openers[second]) && allows(openers[second], openers[first]);
            EXPECT_EQ(OpenFile(file, openers[second]).error(), agree ? 0 : kShareConflict)
                << first << ' ' << second;
        }
    }
}

TEST_F(FileIo, AnotherProgramsFlockKeepsAWriterOutButNotAReader)
{
    test::WriteFile(file, "kept");
    const auto foreign = OpenFile(file);
    ASSERT_EQ(flock(foreign->get(), LOCK_EX), 0);

    EXPECT_EQ(OpenFile(file, {Access::Write, Disposition::CreateAlways, Share::Read}).error(),
              kShareConflict);
    EXPECT_TRUE(OpenFile(file, {.share = Share::Read}));
    EXPECT_EQ(test::ReadFile(file), "kept");
}

TEST_F(FileIo, RenameKeepsATakenNameEvenWhereTheFileSystemCannotPromiseThat)
{
    for (const bool lacks_the_flag : {false, true}) {
        const test::TempDir root;
        test::WriteFile(root / "a", "a");
        test::WriteFile(root / "b", "b");
        test::WriteFile(root / "full/c", "c");
        test::MakeDirs(root / "empty");
        const auto rename = [&](const char* from, const char* to) {
            const IoFault fault(Io::Rename, 1, FaultEffect::FailOnce, lacks_the_flag ? EINVAL : 0);
            return Rename(root / from, root / to).error();
        };

        EXPECT_EQ(rename("a", "b"), EEXIST);
        EXPECT_EQ(rename("full", "empty"), EEXIST);
        EXPECT_EQ(rename("missing", "other"), ENOENT);
        EXPECT_EQ(rename("a", "A"), 0);
        EXPECT_EQ(rename("full", "moved"), 0);
        const std::map<std::string, std::string> expected{
            {"A", "a"}, {"b", "b"}, {"empty", "<folder>"}, {"moved", "<folder>"}, {"moved/c", "c"}};
        EXPECT_EQ(test::Snapshot(root.path()), expected);
    }
}

TEST_F(FileIo, AnUnnamedFileAppearsWholeUnderItsNameOrNotAtAll)
{
    test::WriteFile(file, "kept");
    const Descriptor folder = *OpenFolder(dir.path());
    const auto listed = [&] {
        std::vector<std::string> names;
        for (const FolderEntry& entry : *ListFolder(folder.get()))
            names.push_back(entry.name);
        return names;
    };
    // Where the kernel names a file by its descriptor only for the privileged, /proc takes over.
    for (const bool through_proc : {false, true}) {
        const std::string name = through_proc ? "second" : "first";
        {
            const auto unnamed = CreateUnnamedFile(folder.get(), Access::Write);
            if (unnamed.error() == EOPNOTSUPP)
                GTEST_SKIP() << "The file system makes no unnamed files.";
            ASSERT_TRUE(Write(unnamed->get(), "new", 3));
            EXPECT_EQ(NameFile(unnamed->get(), {folder.get(), "file"}).error(), EEXIST);

            const IoFault old_kernel(Io::Rename, 1, FaultEffect::FailOnce, through_proc ? ENOENT : 0);
            ASSERT_TRUE(NameFile(unnamed->get(), {folder.get(), name}));
            EXPECT_EQ(Stat(dir / name)->mode, kPrivateFileMode);
        }
        EXPECT_EQ(test::ReadFile(dir / name), "new");
        EXPECT_EQ(test::ReadFile(file), "kept");
        ASSERT_TRUE(Write(CreateUnnamedFile(folder.get(), Access::Write)->get(), "dropped", 7));
    }
    EXPECT_THAT(listed(), testing::ElementsAre("file", "first", "second"));
}

TEST_F(FileIo, ReachesPathsBeyondTheKernelsLimit)
{
    std::vector<std::string> folders{dir.path()};
    while (folders.back().size() < 2 * PATH_MAX + 300) {
        folders.push_back(folders.back() + '/' + std::string(250, 'd'));
        ASSERT_TRUE(MakeFolder(folders.back()));
    }
    const std::string deep = folders.back() + "/file";
    ASSERT_TRUE(Write(OpenFile(deep, {Access::Write, Disposition::CreateNew})->get(), "deep", 4));
    ASSERT_TRUE(Rename(deep, file));
    EXPECT_EQ(test::ReadFile(file), "deep");
    for (; folders.size() > 1; folders.pop_back())
        EXPECT_TRUE(RemoveFolder(folders.back()));
}

TEST_F(FileIo, AttributesAreSetExactlyAndNeverThroughALink)
{
    test::WriteFile(file, "");
    ASSERT_TRUE(MakeLink(dir / "link", "file"));
    const Timestamp time{1'000'000'000, 123'456'789};
    ASSERT_TRUE(SetTimes(file, time));
    ASSERT_TRUE(SetMode(file, 0640));

    EXPECT_TRUE(SetTimes(dir / "link", Timestamp{5}));
    EXPECT_FALSE(SetMode(dir / "link", 0777));
    EXPECT_EQ(Stat(file)->modified, time);
    EXPECT_EQ(Stat(file)->mode, 0640u);
    EXPECT_EQ(Stat(dir / "link")->modified, Timestamp{5});
}

TEST_F(FileIo, FindsHolesWithoutMovingThePosition)
{
    constexpr std::uint64_t kMega = 1 << 20;
    const auto opened = OpenFile(file, {Access::ReadWrite, Disposition::CreateNew});
    const std::string data = test::Noise(kMega);
    ASSERT_TRUE(WriteAt(opened->get(), data.data(), data.size(), 2 * kMega));
    ASSERT_TRUE(Truncate(opened->get(), 8 * kMega));
    if (Stat(opened->get())->allocated >= 8 * kMega)
        GTEST_SKIP() << "The file system keeps no holes.";

    ASSERT_TRUE(Seek(opened->get(), 7, SeekOrigin::Begin));
    EXPECT_EQ(*FindHoles(opened->get(), 6 * kMega),
              (std::vector<Extent>{{0, 2 * kMega}, {3 * kMega, 3 * kMega}}));
    // What a file has lost since it was measured is no hole.
    EXPECT_EQ(FindHoles(opened->get(), 9 * kMega)->back(), (Extent{3 * kMega, 5 * kMega}));
    EXPECT_EQ(*Seek(opened->get(), 0, SeekOrigin::Current), 7u);
}

TEST_F(FileIo, FaultsStrikeTheNthCallOfTheirKindOnAnyThread)
{
    const auto opened = OpenFile(file, {Access::ReadWrite, Disposition::CreateNew});
    const auto write_digits = [&] {
        std::vector<int> errors;
        for (const char digit : {'1', '2', '3'}) {
            EXPECT_TRUE(Stat(file));
            errors.push_back(Write(opened->get(), &digit, 1).error());
        }
        return errors;
    };
    {
        const IoFault fault(Io::Changes, 2);
        std::thread([&] { EXPECT_THAT(write_digits(), testing::ElementsAre(0, EIO, 0)); }).join();
        EXPECT_TRUE(fault.fired());
    }
    {
        const IoFault fault(Io::Write | Io::Sync, 2, FaultEffect::FailFromThenOn, ENOSPC);
        EXPECT_THAT(write_digits(), testing::ElementsAre(0, ENOSPC, ENOSPC));
    }
    test::Forked killed([&] {
        const IoFault fault(Io::Write, 3, FaultEffect::Kill);
        return static_cast<int>(write_digits().size());
    });
    EXPECT_EQ(killed.wait(), test::Forked::kKilled);
    EXPECT_EQ(test::ReadFile(file), "13"
                                    "1"
                                    "12");
}

} // namespace
} // namespace platform
