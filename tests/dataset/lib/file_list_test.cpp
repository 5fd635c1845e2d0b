#include "base/error.h"
#include "dataset/lib/file_list.h"
#include "dataset/lib/size_estimator.h"
#include "engines/engines.h"
#include "platform/io_faults.h"
#include "suite/options.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velkarn::dslib {
namespace {

using enum action;
using Entries = std::vector<std::pair<const char*, action>>;

class FileListTest : public testing::Test {
protected:
    FileListTest()
    {
        RegisterEngines();
        for (const char* name : {"d/a.txt", "d/A.txt", "d/x.tmp", "d/keep.tmp", "d/sub/b.doc",
                                 "d/sub/deep/README", "d-old.zip", "e/only/gone", "s/*", "s/plain"})
            test::WriteFile(folder / name, std::string(1000, 'x'));
        EXPECT_EQ(symlink("../d", (folder / "s/link").c_str()), 0);
        EXPECT_EQ(mkfifo((folder / "d/fifo").c_str(), 0600), 0);
    }

    Selection Select(const Entries& entries) const
    {
        Selection selection{.include_masks = {u"KEEP.tmp"}, .exclude_masks = {u"*.tmp", u"readme.*"}};
        for (const auto& [name, kind] : entries)
            selection.actions.emplace(test::Path(folder / name), kind);
        return selection;
    }

    xstring Relative(const xstring& path) const
    {
        return path.substring(static_cast<int>(folder.path().size()) + 1);
    }

    /// Relative names; the empty folders are in brackets.
    std::string Walk(const Entries& entries) const
    {
        const FileList list = GetFileList(Select(entries));
        std::vector<xstring> names;
        for (const xstring& path : list.objects)
            names.push_back(Relative(path));
        for (const xstring& path : list.empty_folders)
            names.push_back(u"[" + Relative(path) + u']');
        return Join(names, u" ").native();
    }

    test::TempDir folder;
};

TEST_F(FileListTest, ActionsMasksAndPatterns)
{
    const std::pair<Entries, const char*> cases[] = {
        {{{"d", include_path}, {"missing", include_path}, {"none/*", include_path}}, "d"},
        {{{"d", include_path},
          {"d-old.zip", include_path},
          {"d/sub", exclude_path},
          {"d/a.txt", exclude_path}},
         "d-old.zip d/A.txt d/keep.tmp d/x.tmp"},
        {{{"e", include_path}, {"e/only", exclude_path}}, "[e]"},
        {{{"d", check_path}}, "d/A.txt d/a.txt d/keep.tmp d/sub/b.doc"},
        {{{"d", check_files}}, "d/A.txt d/a.txt d/keep.tmp"},
        {{{"d/sub", include_files}}, "d/sub/b.doc"},
        {{{"d", exclude_path}, {"d/sub/deep/README", include_path}}, "d/sub/deep/README"},
        {{{"d", check_files}, {"d/sub/deep", include_path}}, "d/A.txt d/a.txt d/keep.tmp d/sub/deep"},
        {{{"d", include_path}, {"d/*.t*", exclude_path}, {"d/x.tmp", include_path}}, "d/sub d/x.tmp"},
        {{{"d*", include_path}, {"d/*.*", exclude_path}}, "d-old.zip [d]"},
        {{{"s/*", include_path}}, "s/*"},
        {{{"s", check_path}}, "s/* s/link s/plain"},
        {{{"s/link/a.*", include_path}}, "s/link/a.txt"},
    };
    for (const auto& [entries, expected] : cases)
        EXPECT_EQ(Walk(entries), expected);
    EXPECT_THAT(GetFileList({{{u"/proc", check_path}, {u"/sys", include_path}}}).objects, testing::IsEmpty());
}

TEST_F(FileListTest, NotesTheSelectedPathsThatAreNotThere)
{
    ASSERT_EQ(mkdir((folder / "void").c_str(), 0700), 0);
    const std::tuple<Entries, const char*, bool> cases[] = {
        {{{"void", include_path}}, "", true},
        // A pattern whose matches have entries of their own, or fall to an earlier pattern, is there.
        {{{"d/*.txt", include_path}, {"d/a.txt", exclude_path}, {"d/A.txt", exclude_path}}, "", true},
        {{{"d/*", exclude_path}, {"d/k*", include_path}}, "", true},
        {{{"d", include_path}, {"missing", include_path}, {"none/*", include_path}}, "missing none/*", true},
        {{{"missing", include_path}, {"none/*", check_path}, {"d", exclude_path}}, "missing none/*", false},
        {{{"d/*.zzz", include_path}, {"d/sub/gone", include_files}}, "d/*.zzz d/sub/gone", false},
        {{{"d", exclude_path}, {"d/gone", include_path}, {"gone", exclude_path}}, "d/gone", false},
        {{{"d", check_path}, {"d/gone", include_path}}, "d/gone", true},
        {{{"d*", include_path}, {"s/link/a.*", include_path}, {"e/only/gone", exclude_path}}, "", true},
        {{{"d/fifo", include_path}}, "", true},
        {{}, "", false},
    };
    for (const auto& [entries, missing, found] : cases) {
        const FileList list = GetFileList(Select(entries));
        std::vector<xstring> names;
        for (const xstring& path : list.missing)
            names.push_back(Relative(path));
        EXPECT_EQ(Join(names, u" ").native(), missing);
        EXPECT_EQ(list.found_selected, found);
        EXPECT_EQ(list.all_missing(), !found && *missing);
    }
}

TEST_F(FileListTest, CountsAWholeTreeWithoutListingIt)
{
    statistics block;
    EXPECT_EQ(GetFileList(Select({{"d", include_path}}), block).objects.size(), 1U);
    const WalkProgress counts = block.snapshot();
    EXPECT_TRUE(counts.done && !counts.error);
    EXPECT_EQ(counts.folders, 2U);
    EXPECT_EQ(counts.files, 6U);
    EXPECT_EQ(counts.bytes, 6000U);
    EXPECT_EQ(counts.estimated_bytes, 2 * 300U + 200 + 3 * 700);
}

TEST_F(FileListTest, TheEstimateFollowsTheSettings)
{
    EXPECT_EQ(SizeEstimator().EstimateCompressedSize(u"/a.JPG", 1000), 1000U);
    SetStringOption(StringOption::DontCompressExtensions, u" .raw ;doc");
    SetIntegerOption(IntegerOption::CompressionLevel, 1);
    for (const auto& [name, size] : {std::pair{u"a.raw", 1000U}, {u"a.doc", 200U}, {u"a.jpg", 750U}})
        EXPECT_EQ(SizeEstimator().EstimateCompressedSize(name, 1000), size);
    SetIntegerOption(IntegerOption::CompressionLevel, 0);
    EXPECT_EQ(SizeEstimator().EstimateCompressedSize(u"a.doc", 1000), 1000U);
}

TEST_F(FileListTest, AClosedFolderIsLeftToTheRunsErrorPolicy)
{
    const platform::IoFault closed(platform::Io::Open, 1, platform::FaultEffect::FailFromThenOn, EACCES);
    for (const action chosen : {include_path, check_path}) {
        statistics block;
        EXPECT_THAT(GetFileList(Select({{"d", chosen}}), block).objects,
                    testing::ElementsAre(test::Path(folder / "d")));
        EXPECT_FALSE(block.snapshot().error);
    }
}

TEST_F(FileListTest, AnAbortOrAnErrorEndsUpInTheBlock)
{
    const Selection selection = Select({{"d", check_path}});
    statistics aborted;
    aborted.request_abort();
    GetFileList(selection, aborted);
    ASSERT_TRUE(aborted.snapshot().done && aborted.snapshot().error);
    EXPECT_THROW(std::rethrow_exception(aborted.snapshot().error), user_abort);

    const platform::IoFault unreadable(platform::Io::Open, 1, platform::FaultEffect::FailFromThenOn, EIO);
    EXPECT_THROW(GetFileList(selection), win_error);
    statistics failed;
    GetFileList(selection, failed);
    EXPECT_TRUE(failed.snapshot().done && failed.snapshot().error);
}

TEST_F(FileListTest, AnAbortStopsTheWalkAtAFileThatIsLeftOut)
{
    // The abort comes once the walk is inside the folder, where only files remain.
    const std::string inside = test::Path(folder / "d/sub/deep").native();
    for (const Entries& entries :
         {Entries{{"d/sub/deep", check_path}},
          Entries{{"d/sub/deep", check_path}, {"d/sub/deep/README", exclude_path}}}) {
        Selection selection = Select(entries);
        selection.include_masks.clear();
        statistics block;
        const platform::IoHook hook([&](platform::Io) {
            if (block.snapshot().current_path.native() == inside)
                block.request_abort();
            return 0;
        });
        EXPECT_THAT(GetFileList(selection, block).objects, testing::IsEmpty());
        ASSERT_TRUE(block.snapshot().error) << entries.size();
        EXPECT_THROW(std::rethrow_exception(block.snapshot().error), user_abort);
    }
}

} // namespace
} // namespace velkarn::dslib
