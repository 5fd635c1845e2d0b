#include "base/file_system.h"
#include "base/xfile.h"
#include "browser/operations/file_operations.h"
#include "browser/operations/pellam_request.h"
#include "platform/io_faults.h"
#include "shred/list_file.h"
#include "support/browser/document_test.h"
#include "support/core/environment.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace test {
namespace {

class FileOperations : public testing::Test {
protected:
    xstring At(const char* name) const { return Path(dir_ / name); }

    TempDir dir_;
    ScriptedPrompts prompts_;
};

TEST_F(FileOperations, CopyKeepsModesTimesAndLinks)
{
    MakeAwkwardTree(dir_ / "from/tree");
    MakeDirs(dir_ / "to");
    EXPECT_TRUE(CopyPaths({At("from/tree")}, At("to")));
    EXPECT_EQ(Snapshot(dir_ / "to"), Snapshot(dir_ / "from"));
    for (const DirEntry& entry : ListDir(At("from/tree"))) {
        const FileStatus original = GetFileStatus(At("from/tree/") + entry.name);
        const FileStatus copy = GetFileStatus(At("to/tree/") + entry.name);
        EXPECT_EQ(copy.mode, original.mode & 0777) << entry.name;
        EXPECT_EQ(copy.modified, original.modified) << entry.name;
    }
}

TEST_F(FileOperations, MoveMergesFoldersAndLeavesWhatWasSkippedOrRefused)
{
    WriteTree(dir_ / "from/d", {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"f", "F"}, {"sub/n", "N"}});
    WriteTree(dir_ / "to/d", {{"a", "a"}, {"b", "b"}, {"c", "c"}, {"f/in", "i"}});
    prompts_.replace_answers = {ReplaceButton::Replace, ReplaceButton::Skip, ReplaceButton::Versioned,
                                ReplaceButton::Replace};
    prompts_.error_answers = {ErrorAnswer::Ignore};
    EXPECT_FALSE(MovePaths({At("from/d")}, At("to")));
    EXPECT_EQ(Snapshot(dir_ / "from/d"), (Tree{{"b", "B"}, {"f", "F"}}));
    EXPECT_EQ(Snapshot(dir_ / "to/d"), (Tree{{"a", "A"},
                                             {"b", "b"},
                                             {"c", "c"},
                                             {"c (2)", "C"},
                                             {"f", "<folder>"},
                                             {"f/in", "i"},
                                             {"sub", "<folder>"},
                                             {"sub/n", "N"}}));
}

TEST_F(FileOperations, NothingGoesIntoItselfOrOntoItselfEvenThroughALink)
{
    WriteTree(dir_.path(), {{"d/sub/a", "1"}});
    ASSERT_EQ(symlink("d/sub", (dir_ / "link").c_str()), 0);
    const Tree before = Snapshot(dir_.path());
    for (const auto transfer : {CopyPaths, MovePaths}) {
        EXPECT_TRUE(transfer({At("d/sub/a")}, At("link")));
        prompts_.error_answers = {ErrorAnswer::Abort};
        EXPECT_THROW(transfer({At("d")}, At("link")), user_abort);
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(FileOperations, ReplaceSparesAFileInUseAndTheFileOfTheLinkItself)
{
    WriteTree(dir_.path(), {{"from/held", "new"}, {"to/held", "old"}, {"to/linked", "precious"}});
    ASSERT_EQ(symlink((dir_ / "to/linked").c_str(), (dir_ / "from/linked").c_str()), 0);
    const Tree before = Snapshot(dir_.path());
    const xfile held(At("to/held"), Access::Write, Disposition::OpenExisting, Share::Read);
    for (const auto transfer : {CopyPaths, MovePaths}) {
        prompts_.replace_answers = {ReplaceButton::Replace, ReplaceButton::Replace};
        prompts_.error_answers = {ErrorAnswer::IgnoreAll};
        EXPECT_FALSE(transfer({At("from/held"), At("from/linked")}, At("to")));
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(FileOperations, WhatIgnoreAllLeftOutIsListedAlsoWhenTheCopyIsCancelledLater)
{
    WriteTree(dir_.path(),
              {{"from/held", "new"}, {"from/later", "new"}, {"to/held", "old"}, {"to/later", "old"}});
    const xfile held(At("to/held"), Access::Write, Disposition::OpenExisting, Share::Read);
    prompts_.replace_answers = {ReplaceButton::Replace, ReplaceButton::Cancel};
    prompts_.error_answers = {ErrorAnswer::IgnoreAll};
    EXPECT_THROW(CopyPaths({At("from/held"), At("from/later")}, At("to")), user_abort);
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_THAT(prompts_.messages[0].native(), testing::HasSubstr("/held"));
}

TEST_F(FileOperations, MoveBetweenFileSystemsLosesNothingWhicheverStepFails)
{
    if (!DirExists("/dev/shm") || GetFileStatus("/dev/shm").id.device == GetFileStatus(At("")).id.device)
        GTEST_SKIP() << "There is no second file system.";
    const ScopedVariable elsewhere("TMPDIR", "/dev/shm");
    const TempDir other;
    ASSERT_TRUE(other.path().starts_with("/dev/shm"));

    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        DeletePaths({At("d"), Path(other / "d")});
        WriteTree(dir_ / "d", {{"a", "new"}, {"sub/b", "2"}});
        WriteFile(other / "d/a", "old");
        prompts_.replace_answers = {ReplaceButton::Replace};
        prompts_.error_answers = {ErrorAnswer::IgnoreAll};
        const platform::IoFault fault(platform::Io::Changes, n, platform::FaultEffect::FailOnce, EIO);
        MovePaths({At("d")}, Path(other.path()));

        Tree left = Snapshot(dir_.path()), arrived = Snapshot(other.path());
        ASSERT_THAT(arrived["d/a"], testing::AnyOf("old", "new"));
        ASSERT_TRUE(left["d/a"] == "new" || arrived["d/a"] == "new");
        ASSERT_TRUE(left["d/sub/b"] == "2" || arrived["d/sub/b"] == "2");
        if (!fault.fired())
            break;
    }
    EXPECT_FALSE(Exists(dir_ / "d"));
}

TEST_F(FileOperations, ShortcutsAreNumberedAndDeletingOneLeavesItsTarget)
{
    WriteTree(dir_.path(), {{"d/a", "1"}, {"to", "<folder>"}});
    CreateShortcuts({At("d"), At("d"), At("d")}, At("to"));
    DeletePaths({At("to/d - Shortcut 2")});
    EXPECT_THAT(Snapshot(dir_ / "to"),
                testing::ElementsAre(testing::Key("d - Shortcut"), testing::Key("d - Shortcut 3")));
    EXPECT_EQ(ReadFile(dir_ / "to/d - Shortcut/a"), "1");
}

TEST_F(FileOperations, PellamDeletesItsListButNoOtherFile)
{
    const xstring list = WriteListFile("Shex", {"/b", "/a"}, "/z/");
    const PellamRequest request = TakePellamRequest({"e", list});
    EXPECT_EQ(request.verb, PellamVerb::Encrypt);
    EXPECT_EQ(request.folder, "/z");
    EXPECT_THAT(request.paths, testing::ElementsAre("/a", "/b"));
    EXPECT_FALSE(PathExists(list));

    WriteFile(dir_ / "precious", "text");
    EXPECT_THROW(TakePellamRequest({"v", At("precious")}), generic_error);
    EXPECT_TRUE(Exists(dir_ / "precious"));
}

} // namespace
} // namespace test
