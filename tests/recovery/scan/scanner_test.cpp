#include "base/error.h"
#include "engines/engines.h"
#include "platform/io_faults.h"
#include "recovery/scan/file_recovery.h"
#include "support/core/files.h"
#include "support/legacy/legacy_file.h"
#include "support/legacy/stored_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace velkarn::recovery {
namespace {

using Files = std::map<std::string, std::string>;
using Counts = std::pair<std::uint32_t, std::uint32_t>;

struct Scanner : testing::Test {
    test::TempDir dir;
    std::optional<test::TempDir> target{std::in_place};
    Algorithms algorithms = test::LegacyFile().algorithms;
    const SecretBytes key = ToSecretBytes(AsBytes(test::Noise(64)));

    Scanner() { RegisterEngines(); }

    std::string Stored(const xstring& path, std::string_view contents)
    {
        return test::StoredFile(algorithms, key, contents, {.path = path});
    }

    ScanJob Job(const std::string& contents)
    {
        test::WriteFile(dir / "damaged", contents);
        return {xstring::from_native(dir / "damaged"), xstring::from_native(target->path()), algorithms, key};
    }

    /// Files found and files recovered.
    Counts Scan(const std::string& contents)
    {
        CScanner scanner(Job(contents));
        scanner.start();
        scanner.wait();
        scanner.rethrow_error();
        EXPECT_GE(scanner.progress().done, contents.size());
        EXPECT_EQ(scanner.progress().total, 2 * contents.size());
        return {scanner.progress().found, scanner.progress().recovered};
    }

    std::string Recovered(const std::string& name = {}) const
    {
        return *target / kRecoveredFolder + "/" + name;
    }
    std::string Failed(const std::string& name = {}) const { return *target / kFailedFolder + "/" + name; }
};

TEST_F(Scanner, FindsHeadersAtEveryAlignmentWithEveryAlgorithm)
{
    const Algorithms variants[] = {
        algorithms,
        {{class_id::kTwofish, 16, 16, 16, 1, ChainingMode::Ctr}, {class_id::kNoCompression}},
        {{class_id::kSerpent, 32, 16, 32, 1, ChainingMode::Cfb}, {class_id::kBzip2}},
    };
    for (const Algorithms& variant : variants) {
        algorithms = variant;
        target.emplace();
        std::string file;
        Files expected;
        for (std::size_t i = 0; i < 33; ++i) {
            const std::string name = std::to_string(i);
            expected[name] = std::string(i, 'a');
            file += std::string(i > 0, '?') + Stored(name.c_str(), expected[name]);
        }
        EXPECT_EQ(Scan(file), Counts(33, 33));
        EXPECT_EQ(test::Snapshot(Recovered()), expected);
        EXPECT_FALSE(test::Exists(Failed()));
    }
}

TEST_F(Scanner, FindsHeadersAcrossTheEdgesOfItsWindows)
{
    algorithms = {{class_id::kAes, 32, 16, 14, 1, ChainingMode::Ctr}, {class_id::kNoCompression}};
    std::string file;
    std::uint32_t count = 0;
    for (const int shift : {-40, -16, -5, -1, 0, 1}) {
        file.resize(++count * (2 << 20) + shift - 4);
        file += Stored("edge", "data");
    }
    EXPECT_EQ(Scan(file), Counts(count, count));
}

TEST_F(Scanner, FindsNothingInWhatHoldsNothing)
{
    // The last one says that more data lies before it than the file has.
    for (const std::string& file : {std::string(), std::string(15, 'x'), test::Noise(100'000),
                                    Stored("cut", "contents").substr(1), Stored("cut", "").substr(0, 60)})
        EXPECT_EQ(Scan(file), Counts(0, 0));
    EXPECT_EQ(test::Snapshot(target->path()), Files());
}

TEST_F(Scanner, PutsEachRunOfASparseFileInItsPlace)
{
    const auto sparse = [&](const xstring& path, std::string_view data, std::vector<platform::Extent> runs) {
        return test::StoredFile(algorithms, key, data,
                                {.sparse_size = 10, .runs = std::move(runs), .path = path});
    };
    EXPECT_EQ(Scan(sparse("runs", "abcd", {{1, 2}, {4, 0}, {5, 1}, {7, 1}}) + sparse("hole", "", {}) +
                   sparse("too much", "abc", {{1, 2}}) + sparse("outside", "abc", {{9, 3}})),
              Counts(4, 2));
    EXPECT_EQ(test::ReadFile(Recovered("runs")), std::string("\0ab\0\0c\0d\0\0", 10));
    EXPECT_EQ(test::ReadFile(Recovered("hole")), std::string(10, '\0'));
}

TEST_F(Scanner, GivesTheNewestVersionTheNameAndSetsDamagedFilesApart)
{
    // An updated container: the later a version lies in the file, the newer it is.
    std::string damaged = Stored("sub/b.txt", test::Noise(300'000));
    damaged[200'000] ^= 1;
    CScanner scanner(Job(Stored("a.txt", "old") + damaged + Stored("a.txt", "mid") + damaged +
                         Stored("A.txt", "other") + Stored("a.txt", "new")));
    scanner.start();
    scanner.wait();
    scanner.rethrow_error();
    EXPECT_EQ(scanner.progress().found, 6u);
    EXPECT_EQ(scanner.progress().recovered, 4u);
    EXPECT_EQ(scanner.progress().versioned_paths, 2u);
    EXPECT_EQ(test::Snapshot(Recovered()),
              (Files{{"A.txt", "other"}, {"a.txt", "new"}, {"a (2).txt", "old"}, {"a (3).txt", "mid"}}));
    EXPECT_EQ(test::ReadFile(Failed("sub/b.txt")).substr(0, 1000), test::Noise(300'000).substr(0, 1000));
    EXPECT_TRUE(test::Exists(Failed("sub/b (2).txt")));

    for (const std::string& folder : {Recovered(), Failed()}) {
        struct stat status {};
        ASSERT_EQ(stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
}

TEST_F(Scanner, OnlyTheNewestVersionHasTheNameWhetherItIsWholeOrDamaged)
{
    const auto version = [&](const std::string& contents, bool whole) {
        std::string stored = Stored("notes.txt", contents);
        if (!whole)
            stored[contents.size() / 2] ^= 1;
        return stored;
    };
    const std::string v1 = test::Noise(60), v2 = v1 + "2", v3 = v1 + "3", v4 = v1 + "4";
    EXPECT_EQ(Scan(version(v1, true) + version(v2, false)), Counts(2, 1));
    EXPECT_EQ(test::Snapshot(Recovered()), (Files{{"notes (2).txt", v1}}));
    EXPECT_TRUE(test::Exists(Failed("notes.txt")));

    target.emplace();
    EXPECT_EQ(Scan(version(v1, true) + version(v2, false) + version(v3, true) + version(v4, false)),
              Counts(4, 2));
    EXPECT_EQ(test::Snapshot(Recovered()), (Files{{"notes (2).txt", v1}, {"notes (3).txt", v3}}));
    EXPECT_TRUE(test::Exists(Failed("notes.txt")));
    EXPECT_TRUE(test::Exists(Failed("notes (2).txt")));
    EXPECT_EQ(test::ReadFile(Failed("notes.txt")).size(), v4.size());
}

TEST_F(Scanner, WritesNothingOutsideItsTwoFolders)
{
    test::TempDir outside;
    test::MakeDirs(Recovered());
    ASSERT_EQ(symlink(outside.path().c_str(), Recovered("link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "victim").c_str(), Recovered("name").c_str()), 0);

    std::string file;
    for (const char* path : {"../x", "a/../../x", "..", "", "folder/", "link/x", "name", "/top/./a\\b:c"})
        file += Stored(path, "data");
    // A later version takes no name that was there before the scan.
    file += Stored("name", "newer");
    EXPECT_EQ(Scan(file), Counts(9, 3));
    EXPECT_EQ(test::Snapshot(outside.path()), Files());
    EXPECT_FALSE(test::Exists(*target / "x"));
    EXPECT_EQ(test::ReadFile(Recovered("name (2)")), "data");
    EXPECT_EQ(test::ReadFile(Recovered("name (3)")), "newer");
    EXPECT_EQ(test::ReadFile(Recovered("top/a\\b:c")), "data");
    EXPECT_EQ(test::ReadFile(Failed("link/x")), "data");
}

TEST_F(Scanner, CancellingLeavesNoPartialFileAmongTheRecovered)
{
    CScanner scanner(
        Job(Stored("first", "whole") + Stored("large", std::string(20 << 20, 'x')) + Stored("last", "")));
    int writes = 0;
    const platform::IoHook cancel([&](platform::Io call) {
        if (call == platform::Io::Write && ++writes == 3)
            scanner.request_stop();
        return 0;
    });
    scanner.start();
    scanner.wait();
    EXPECT_EQ(test::Snapshot(Recovered()), (Files{{"first", "whole"}}));
    EXPECT_LT(test::ReadFile(Failed("large")).size(), 1u << 20);
    EXPECT_EQ(scanner.progress().found, 2u);
}

TEST_F(Scanner, ProgressGrowsWhileALargeLastFileIsWritten)
{
    const std::string large = test::Noise(8 << 20);
    const std::string contents = Stored("small", "1") + Stored("large", large);
    CScanner scanner(Job(contents));
    std::vector<std::uint64_t> seen;
    const platform::IoHook writes([&](platform::Io call) {
        if (call == platform::Io::Write)
            seen.push_back(scanner.progress().done);
        return 0;
    });
    scanner.start();
    scanner.wait();
    ASSERT_GT(seen.size(), 10u);
    EXPECT_TRUE(std::ranges::is_sorted(seen));
    EXPECT_GT(seen.back() - seen[seen.size() / 2], large.size() / 4);
    // Searched once, and the large file's data read again.
    EXPECT_GT(scanner.progress().done, contents.size() + large.size() / 2);
}

TEST_F(Scanner, AFullDiskStopsTheRecoveryAndNamesTheFileThatDidNotFit)
{
    std::string contents = Stored("first", "fits") + Stored("sub/large", "does not fit");
    for (int i = 0; i < 13; ++i)
        contents += Stored(std::to_string(i).c_str(), "sound");
    CScanner scanner(Job(contents));
    const platform::IoFault full(platform::Io::Write, 2, platform::FaultEffect::FailFromThenOn, ENOSPC);
    scanner.start();
    scanner.wait();
    const std::string large = Recovered("sub/large");
    try {
        scanner.rethrow_error();
        ADD_FAILURE() << "The full disk went unreported.";
    } catch (const win_error& error) {
        EXPECT_EQ(error.code(), ErrorCode::DiskFull);
        EXPECT_TRUE(error.message().native().starts_with(large)) << error.message().native();
    }
    EXPECT_EQ(scanner.disk_full_file().native(), large);
    const ScanProgress progress = scanner.progress();
    EXPECT_TRUE(progress.disk_full);
    EXPECT_EQ(std::pair(progress.found, progress.recovered), Counts(2, 1));
    EXPECT_EQ(test::Snapshot(Recovered()), (Files{{"first", "fits"}}));
    EXPECT_FALSE(test::Exists(Failed()));
}

TEST_F(Scanner, GetsToTheEndOfAFileThatCannotBeRead)
{
    const platform::IoFault dead(platform::Io::Read, 1, platform::FaultEffect::FailFromThenOn);
    EXPECT_EQ(Scan(Stored("lost", test::Noise(5000))), Counts(0, 0));
}

TEST(BadSectors, CostOnlyTheirOwnBytes)
{
    const auto read = [](std::uint64_t offset, MutableBytes bytes) {
        std::ranges::fill(bytes, 1);
        for (const std::uint64_t bad : {1024, 69'632})
            if (offset < bad + 512 && offset + bytes.size() > bad)
                throw win_error(ErrorCode::IoDevice);
    };
    Bytes buffer(69'700), expected(buffer.size(), 1);
    ReadAroundBadSectors(read, 100, buffer);
    std::fill_n(expected.begin() + 924, 512, 0);
    std::fill(expected.begin() + 69'532, expected.end(), 0);
    EXPECT_TRUE(buffer == expected);
}

} // namespace
} // namespace velkarn::recovery
