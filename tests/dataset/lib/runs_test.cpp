#include "base/file_system.h"
#include "dataset/lib/locations.h"
#include "dataset/lib/runs.h"
#include "engines/engines.h"
#include "platform/io_faults.h"
#include "suite/catalogue.h"
#include "suite/folders.h"
#include "support/core/process.h"
#include "support/prompts/scripted_prompts.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkarn::dslib {
namespace {

using platform::Io;
using test::Path;
using testing::ElementsAre;
using testing::HasSubstr;
using Tree = std::map<std::string, std::string>;

auto Fails(const char* key)
{
    return testing::ThrowsMessage<generic_error>(HasSubstr(std::string(LookupMessage(key).native())));
}

class RunsTest : public testing::Test {
protected:
    RunsTest()
    {
        RegisterEngines();
        constexpr int kPlainPasswordScheme = 1;
        SetIntegerOption(IntegerOption::HashScheme, kPlainPasswordScheme);
        test::WriteFile(source / "d/a", "first");
        files.objects = {Path(source / "d")};
    }

    xstring Backup() { return RunBackup(job, u"Job", files, {.show_progress = true}); }

    void WriteFilesetScript() { test::WriteFile(script, "IncludePath=/somewhere\n"); }
    void Encrypt()
    {
        RunEncryptFileset(u"Set", files, keyed);
        ASSERT_TRUE(test::Eventually([&] { return ListDir(GetFilesetDir()).size() == 1; }));
    }
    void Decrypt() { RunDecryptFileset(u"Set", keyed); }

    test::TempDir source;
    test::TempDir target;
    test::ScriptedPrompts prompts;
    backup_job job{
        .target_dir = Path(target.path()), .key_kind = key_kind::password, .password = test::kPassword};
    FileList files;
    const RunOptions keyed{.key = KeyPreset{.password = test::kPassword}};
    const std::string backup = target / "Job.ebk";
    const std::string script = DatasetPath(DatasetFile::FilesetScript, u"Set").native();
    const std::string fileset = DatasetPath(DatasetFile::EncryptedFileset, u"Set").native();
};

TEST_F(RunsTest, NamesAndFolders)
{
    job.naming = naming::name_date;
    EXPECT_THAT(std::string(Backup().native()),
                testing::ContainsRegex("/Job 2[0-9]{3}-[01][0-9]-[0-3][0-9].ebk$"));

    job.naming = naming::name;
    job.name_conflict = name_conflict::update;
    test::WriteFile(backup, "no backup");
    EXPECT_EQ(Backup(), Path(target / "Job (2).ebk"));
    EXPECT_EQ(test::ReadFile(backup), "no backup");

    job.target_dir = Path(target / "absent");
    EXPECT_THROW(Backup(), win_error);
    EXPECT_FALSE(test::Exists(target / "absent"));

    job.target_dir = {};
    job.name_conflict = name_conflict::create_another;
    Backup();
    EXPECT_EQ(Backup(), GetBackupTargetDir() + u"Job (2).ebk");
    EXPECT_EQ(GetTargetFolder({.path = u"/proc/self/x.bk", .target_dir = u"?:/Backups"}), u"/proc/Backups/");
}

TEST_F(RunsTest, AnEmptyFolderKeepsItsModeAndNoneOfItsContents)
{
    test::WriteFile(source / "e/excluded", "x");
    ASSERT_EQ(chmod((source / "e").c_str(), 0710), 0);
    files.empty_folders = {Path(source / "e")};
    job.shred_after = true;
    Backup();
    EXPECT_EQ(test::StoredTree(backup), (Tree{{"d", "<folder>"}, {"d/a", "first"}, {"e", "<folder>"}}));
    EXPECT_EQ(test::StoredTree(backup, test::Compare::ContentsModesAndTimes).at("e"),
              test::Snapshot(source.path(), test::Compare::ContentsModesAndTimes).at("e"));
    EXPECT_TRUE(test::Eventually([&] { return ListDir(Path(source.path())).size() == 1; }));
    EXPECT_EQ(test::ReadFile(source / "e/excluded"), "x");
}

TEST_F(RunsTest, WhatAnUpdateSkipsIsNotShredded)
{
    // Stored long after its time, and then of the same size but older: nothing tells that it changed.
    const timespec stored_time[] = {{2, 0}, {2, 0}}, older[] = {{1, 0}, {1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (source / "d/a").c_str(), stored_time, 0), 0);
    Backup();
    test::WriteFile(source / "d/a", "other");
    ASSERT_EQ(utimensat(AT_FDCWD, (source / "d/a").c_str(), older, 0), 0);
    test::WriteFile(source / "d/new", "new");
    job.name_conflict = name_conflict::update;
    job.shred_after = true;
    Backup();
    EXPECT_TRUE(test::Eventually([&] { return ListDir(Path(source / "d")).size() == 1; }));
    EXPECT_EQ(test::ReadFile(source / "d/a"), "other");
    EXPECT_THAT(prompts.messages,
                ElementsAre(LookupMessage("DATASET.NOT_SHREDDED") + u'\n' + Path(source / "d/a")));

    // A caller that has only an exit code learns it too, once the paths are named.
    EXPECT_THAT([&] { RunBackup(job, u"Job", files, {.fail_when_originals_kept = true}); },
                Fails("DATASET.ERR_ORIGINALS_KEPT"));
    EXPECT_EQ(prompts.messages.size(), 2U);
    EXPECT_EQ(test::ReadFile(source / "d/a"), "other");
}

TEST_F(RunsTest, AListedFileWhoseFolderBecomesALinkIsNeitherStoredNorShredded)
{
    test::WriteFile(source / "tree/keep", "kept");
    test::WriteFile(source / "tree/dir/victim", "listed");
    test::WriteFile(source / "other/victim", "outside");
    files =
        GetFileList({.actions = {{Path(source / "tree"), action::check_path}}, .exclude_masks = {u"*.o"}});
    ASSERT_EQ(rename((source / "tree/dir").c_str(), (source / "aside").c_str()), 0);
    ASSERT_EQ(symlink("../other", (source / "tree/dir").c_str()), 0);

    job.shred_after = true;
    job.process_errors = error_policy::ask_user;
    prompts.error_answers = {ErrorAnswer::IgnoreAll};
    Backup();
    const xstring victim = Path(source / "tree/dir/victim");
    EXPECT_THAT(prompts.errors, ElementsAre(testing::Truly([&](const xstring& error) {
                    return error.starts_with(victim + u'\n' + LookupMessage("STORAGE.ERR_SOURCE_CHANGED"));
                })));
    for (const auto& [name, contents] : test::StoredTree(backup))
        EXPECT_NE(contents, "outside") << name;
    ASSERT_TRUE(test::Eventually([&] { return !test::Exists(source / "tree/keep"); }));
    EXPECT_EQ(test::ReadFile(source / "other/victim"), "outside");
    EXPECT_THAT(std::string(prompts.messages.back().native()),
                testing::AllOf(HasSubstr(std::string(LookupMessage("DATASET.NOT_STORED").native())),
                               HasSubstr(std::string(LookupMessage("DATASET.NOT_SHREDDED").native())),
                               HasSubstr(std::string(victim.native()))));
}

TEST_F(RunsTest, ARootSwappedForALinkAfterTheListingIsNamedWhereTheUserHasIt)
{
    test::WriteFile(source / "tree/dir/victim", "listed");
    test::WriteFile(source / "other/dir/victim", "outside");
    files =
        GetFileList({.actions = {{Path(source / "tree"), action::check_path}}, .exclude_masks = {u"*.o"}});
    ASSERT_EQ(rename((source / "tree").c_str(), (source / "aside").c_str()), 0);
    ASSERT_EQ(symlink("other", (source / "tree").c_str()), 0);

    job.shred_after = true;
    job.process_errors = error_policy::ignore;
    Backup();
    for (const auto& [name, contents] : test::StoredTree(backup))
        EXPECT_NE(contents, "outside") << name;
    EXPECT_EQ(test::ReadFile(source / "other/dir/victim"), "outside");
    const std::string told = prompts.messages.back().native();
    EXPECT_THAT(told, HasSubstr(std::string(LookupMessage("DATASET.NOT_STORED").native()) + '\n' +
                                (source / "tree/dir/victim")));
    EXPECT_THAT(told, testing::Not(HasSubstr(source / "other")));
}

TEST_F(RunsTest, AnUpdateOpensNoUnchangedFile)
{
    constexpr int kFiles = 100;
    // Long before the run: a file that changed within a step of its clock is stored again to be sure.
    const timespec long_ago[] = {{2, 0}, {2, 0}};
    for (int number = 0; number < kFiles; ++number) {
        test::WriteFile(source / "d/" + std::to_string(number), "x");
        ASSERT_EQ(utimensat(AT_FDCWD, (source / "d/" + std::to_string(number)).c_str(), long_ago, 0), 0);
    }
    Backup();
    job.name_conflict = name_conflict::update;
    EXPECT_NO_THROW({
        const platform::IoFault too_many(Io::Open, kFiles / 2);
        Backup();
    });
}

TEST_F(RunsTest, AReplacementThatFailsVerificationLeavesTheOldBackup)
{
    Backup();
    const Tree before = test::Snapshot(target.path());
    test::WriteFile(source / "d/a", test::Noise(100'000));
    job.name_conflict = name_conflict::replace;
    job.shred_after = true;
    files.objects.insert({Path(source / "gone"), Path(source / "gone too")});
    job.process_errors = error_policy::ask_user;
    prompts.error_answers = {ErrorAnswer::IgnoreAll};
    bool damaged = false;
    const platform::IoHook bad_disk([&](Io kind) {
        for (const DirEntry& entry : ListDir(Path(target.path())))
            if (kind == Io::Sync && entry.name != u"Job.ebk" && !std::exchange(damaged, true))
                test::FlipByte(target / entry.name.native(), 50'000);
        return 0;
    });
    EXPECT_THROW(Backup(), generic_error);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(test::Snapshot(target.path()), before);
    EXPECT_TRUE(test::Exists(source / "d/a"));
    // A run that fails after Ignore All still tells what it left out.
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_THAT(std::string(prompts.messages[0].native()), HasSubstr("gone too"));
}

TEST_F(RunsTest, ABackupIsNotReplacedByNothing)
{
    Backup();
    const Tree before = test::Snapshot(target.path());
    job.name_conflict = name_conflict::replace;
    files = {};
    EXPECT_THAT([&] { Backup(); }, Fails("DATASET.ERR_NOTHING_TO_STORE"));
    EXPECT_EQ(test::Snapshot(target.path()), before);
}

TEST_F(RunsTest, NothingIsMadeOrChangedWhenNoneOfThePathsIsThere)
{
    Backup();
    WriteFilesetScript();
    const Tree before = test::Snapshot(target.path());
    files = GetFileList({{{Path(source / "gone"), action::include_path},
                          {Path(source / "moved/*.doc"), action::check_path},
                          {Path(source / "d"), action::exclude_path}}});
    const auto names_what_is_gone = testing::ThrowsMessage<generic_error>(
        testing::AllOf(HasSubstr(std::string(LookupMessage("DATASET.ERR_NOTHING_FOUND").native())),
                       HasSubstr(source / "gone\n"), HasSubstr(source / "moved/*.doc")));
    for (const name_conflict conflict :
         {name_conflict::update, name_conflict::replace, name_conflict::create_another}) {
        job.name_conflict = conflict;
        EXPECT_THAT([&] { Backup(); }, names_what_is_gone);
    }
    EXPECT_THAT([&] { RunEncryptFileset(u"Set", files, keyed); }, names_what_is_gone);
    EXPECT_EQ(test::Snapshot(target.path()), before);
    EXPECT_TRUE(test::Exists(script));
    EXPECT_FALSE(test::Exists(fileset));
    EXPECT_EQ(prompts.open_windows, 0);

    files = GetFileList(
        {{{Path(source / "gone"), action::include_path}, {Path(source / "d/a"), action::include_path}}});
    job.name_conflict = name_conflict::replace;
    Backup();
    EXPECT_EQ(test::StoredTree(backup), (Tree{{"a", "first"}}));
    EXPECT_THAT(prompts.messages,
                ElementsAre(LookupMessage("DATASET.NOT_FOUND") + u'\n' + Path(source / "gone")));
}

TEST_F(RunsTest, ACancelOrAnErrorLeavesNoBackupAndNoWindow)
{
    prompts.cancel_progress = true;
    EXPECT_THROW(Backup(), user_abort);
    prompts.cancel_progress = false;
    files.objects.insert({Path(source / "gone"), Path(source / "gone too")});
    EXPECT_THROW(Backup(), win_error);
    job.password = xstring(256, u'p');
    EXPECT_THAT([&] { Backup(); }, Fails("ERR.PASSWORD_TOO_LONG"));
    EXPECT_EQ(prompts.open_windows, 0);
    EXPECT_EQ(test::Snapshot(target.path()), Tree());

    job.password = test::kPassword;
    job.process_errors = error_policy::ask_user;
    prompts.error_answers = {ErrorAnswer::IgnoreAll};
    Backup();
    EXPECT_EQ(prompts.errors.size(), 1U);
    EXPECT_THAT(std::string(prompts.messages.at(0).native()), HasSubstr("gone too"));
}

TEST_F(RunsTest, ThePolicyCanForbidTheScriptsKey)
{
    SetBooleanOption(BooleanOption::FromCellarinOnly, true);
    EXPECT_THROW(Backup(), generic_error);
    EXPECT_FALSE(test::Exists(backup));
}

TEST_F(RunsTest, AFilesetIsKeptUntilEverythingIsBack)
{
    EXPECT_THROW(RunEncryptFileset(u"Set", files, keyed), win_error);
    WriteFilesetScript();
    Encrypt();
    ASSERT_TRUE(test::Eventually([&] { return IsDirEmpty(Path(source.path())); }));
    EXPECT_THAT([&] { Encrypt(); }, Fails("DATASET.ERR_DATASET_EXISTS"));

    test::WriteFile(source / "d/a", "newer");
    EXPECT_THAT([&] { Decrypt(); }, testing::ThrowsMessage<generic_error>(HasSubstr(source / "d/a")));
    EXPECT_EQ(test::ReadFile(source / "d/a"), "newer");
    std::remove((source / "d/a").c_str());

    test::WriteFile(script, "another");
    EXPECT_THAT([&] { Decrypt(); }, testing::ThrowsMessage<win_error>(HasSubstr("xfile::open : ")));
    EXPECT_EQ(test::ReadFile(script), "another");
    std::remove(script.c_str());

    Decrypt();
    EXPECT_EQ(test::ReadFile(source / "d/a"), "first");
    EXPECT_FALSE(test::Exists(fileset));
}

TEST_F(RunsTest, AFilesetMayTakeInItsOwnFolder)
{
    WriteFilesetScript();
    test::WriteFile(std::string(GetMyDocuments().native()) + "letter", "dear");
    const Tree before = test::Snapshot(GetMyDocuments().native());
    files.objects = {GetMyDocuments()};
    Encrypt();
    ASSERT_TRUE(test::Eventually([&] { return ListDir(GetMyDocuments()).size() == 1; }));
    EXPECT_THAT(prompts.messages, testing::IsEmpty());
    Decrypt();
    EXPECT_EQ(test::Snapshot(GetMyDocuments().native()), before);
}

TEST_F(RunsTest, ANameWithAFolderPartIsMissedAsTheFileThatTheRunLooksFor)
{
    // A short folder, so that the message shows the whole name.
    SetStringOption(StringOption::FilesetDirectory, Path(target.path()));
    const auto missing = [&](const char* extension) {
        const xstring path = Path(target / ("../Set" + std::string(extension)));
        return testing::ThrowsMessage<generic_error>(HasSubstr(xstring(path).shorten().native() + '\n'));
    };
    EXPECT_THAT([&] { RunEncryptFileset(u"../Set", files, keyed); }, missing(".fs"));
    EXPECT_THAT([&] { RunDecryptFileset(u"../Set", keyed); }, missing(".efs"));
}

TEST_F(RunsTest, OnlyAFilesetIsDecrypted)
{
    test::Store(fileset, {source / "d"});
    EXPECT_THAT([&] { Decrypt(); }, Fails("DATASET.ERR_NOT_BACKUP"));
    std::remove(fileset.c_str());
    test::Store(fileset, {source / "d"}, StorageKind::Backup);
    EXPECT_THAT([&] { Decrypt(); }, Fails("DATASET.ERR_NO_DEFINITION"));
    EXPECT_TRUE(test::Exists(fileset));
}

} // namespace
} // namespace velkarn::dslib
