#include "base/file_system.h"
#include "base/path.h"
#include "consolan_fixture.h"
#include "dataset/lib/locations.h"

#include <cstring>
#include <unistd.h>

namespace test {
namespace {

using namespace velkarn::dslib;
using testing::HasSubstr;

/// Opens no file, so it may be asked while the Shredder is at work.
std::size_t CountEntries(const std::string& folder)
{
    return dori::ListDir(dori::xstring::from_native(folder)).size();
}

class ScriptsTest : public ConsolanTest {
protected:
    ScriptsTest() { MakeDirs(At("out")); }

    /// "@" stands for the test's folder.
    void WriteScript(const std::string& path, std::string text) const
    {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, At(""));
        WriteFile(path, text);
    }
    void Job(const std::string& lines) const { WriteScript(At("Job.bk"), "TargetDir=@out\n" + lines); }

    Tree Restored(const std::string& backup) const
    {
        const TempDir target;
        EXPECT_TRUE(Succeeds({"-R", backup, "-T", target.path(), "-P", "pw"}));
        return Snapshot(target.path());
    }

    const Words run_job{"-Bd", "./Job"};
};

TEST_F(ScriptsTest, ExactlyTheSelectedFilesComeBack)
{
    const char* const selected[] = {"all/a.txt",    "all/A.txt",       "all/.dot",
                                    "all/star*",    "all/skip/wanted", "masked/keep.tmp",
                                    "masked/sub/b", "flat/x.tmp",      "flat masked/c"};
    for (const char* name : selected)
        Write(std::string("in/") + name, std::string("plain text of ") + name);
    MakeDirs(At("in/all/empty"));
    ASSERT_EQ(symlink("loop", At("in/all/loop").c_str()), 0);
    const Tree expected = Files("in");
    for (const char* name : {"all/skip/no", "masked/sub/no.TMP", "flat/sub/no", "flat masked/no.tmp",
                             "flat masked/sub/no", "no"})
        Write(std::string("in/") + name, "unwanted");
    ASSERT_EQ(mkfifo(At("in/all/fifo").c_str(), 0600), 0);

    WriteScript(DatasetPath(DatasetFile::BackupScript, u"Daily").native(),
                "TargetDir=@out\nPassword=pw\nIncludePath=@in/all\nExcludePath=@in/all/skip\n"
                "IncludePath=@in/all/skip/wanted\nCheckPath=@in/masked\nIncludeFiles=@in/flat\n"
                "CheckFiles=@in/flat masked\nExcludeMask=.tmp\nIncludeMask=keep\n");
    ASSERT_TRUE(Succeeds({"-Bd", "Daily"}));
    EXPECT_EQ(Restored("out/Daily.ebk"), expected);
    for (const char* secret : {"plain text", "wanted"})
        EXPECT_EQ(ReadFile(At("out/Daily.ebk")).find(secret), std::string::npos);
}

TEST_F(ScriptsTest, ASecondRunUpdatesReplacesOrNumbers)
{
    const auto run_with_only = [&](const std::string& file, const std::string& lines) {
        Write(file, file);
        Job(lines + "\nIncludePath=@" + file);
        return Succeeds(run_job);
    };
    ASSERT_TRUE(run_with_only("a", "Password=pw\nNameCoflictResolve=Update"));
    ASSERT_TRUE(run_with_only("b", "Password=pw\nNameCoflictResolve=Update"));
    EXPECT_EQ(Restored("out/Job.ebk"), (Tree{{"a", "a"}, {"b", "b"}}));
    ASSERT_TRUE(run_with_only("c", "Password=pw\nNameCoflictResolve=Replace"));
    ASSERT_TRUE(run_with_only("d", "Password=pw\nNameCoflictResolve=CreateAnother"));
    EXPECT_FALSE(run_with_only("e", "KeyFile=@missing.kf\nNameCoflictResolve=Replace"));
    EXPECT_EQ(Restored("out/Job.ebk"), (Tree{{"c", "c"}}));
    EXPECT_EQ(Restored("out/Job (2).ebk"), (Tree{{"d", "d"}}));
    EXPECT_EQ(Files("out").size(), 2U);
}

TEST_F(ScriptsTest, ABackupOfPathsThatAreAllGoneFailsAndNamesThem)
{
    Write("a", "a");
    Job("Password=pw\nNameCoflictResolve=Update\nIncludePath=@a");
    ASSERT_TRUE(Succeeds(run_job));
    Job("Password=pw\nNameCoflictResolve=Update\nIncludePath=@unplugged/photos");
    const Tree before = Files();
    const Outcome outcome = Consolan(run_job);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output, HasSubstr(Text("DATASET.ERR_NOTHING_FOUND") + '\n' + At("unplugged/photos")));
    EXPECT_EQ(Files(), before);

    Write("b", "b");
    Job("Password=pw\nNameCoflictResolve=Update\nIncludePath=@unplugged/photos\nIncludePath=@b");
    ASSERT_TRUE(Succeeds(run_job));
    EXPECT_EQ(Restored("out/Job.ebk"), (Tree{{"a", "a"}, {"b", "b"}}));
}

TEST_F(ScriptsTest, TheCommandLinesKeyGoesBeforeTheScripts)
{
    Write("a", "a");
    Job("Password=other\nIncludePath=@a");
    ASSERT_TRUE(Succeeds({"-Bd", "./Job.bk", "-P", "pw"}));
    EXPECT_EQ(Restored("out/Job.ebk"), (Tree{{"a", "a"}}));
}

TEST_F(ScriptsTest, AnUnreadableFileSurvivesShreddingAndIsNamed)
{
    Write("in/sub/locked", "locked");
    Write("in/sub/read", "read");
    Write("in/other/read", "read");
    ASSERT_EQ(chmod(At("in/sub/locked").c_str(), 0), 0);
    Job("Password=pw\nShredAfter=Yes\nProcessErrors=Ignore\nIncludePath=@in");

    Words command{ProgramPath("Consolan"), "-Bd", At("Job.bk")};
    if (geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search"});
    const Outcome outcome = RunCommand(command);
    // As with -S: a scheduler that reads only the exit code must learn that originals were kept.
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output, HasSubstr(Text("DATASET.NOT_SHREDDED") + '\n' + At("in/sub/locked") + '\n'));
    EXPECT_THAT(outcome.output, HasSubstr(Text("DATASET.ERR_ORIGINALS_KEPT")));
    ASSERT_EQ(chmod(At("in/sub/locked").c_str(), 0600), 0);
    EXPECT_TRUE(Eventually([&] { return CountEntries(At("in")) == 1 && CountEntries(At("in/sub")) == 1; }));
    EXPECT_EQ(ReadFile(At("in/sub/locked")), "locked");
}

TEST_F(ScriptsTest, AnUnattendedRunSaysWhatItLacks)
{
    Write("in/locked", "locked");
    ASSERT_EQ(chmod(At("in/locked").c_str(), 0), 0);
    const auto run = [&](const std::string& lines) {
        Job(lines + "\nIncludePath=@in");
        Words command{ProgramPath("Consolan"), "-Bd", At("Job.bk")};
        if (geteuid() == 0)
            command.insert(command.begin(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search"});
        const Outcome outcome = RunCommand(command);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_THAT(outcome.output, testing::Not(HasSubstr(Text("CONSOLAN.ERR_LOCAL_SYSTEM"))));
        return outcome.output;
    };
    // No Cellarin runs here to give the key that the script names.
    EXPECT_THAT(run("Handle=Daily key"),
                HasSubstr(velkarn::GetMessageText("ERR.NAMED_KEY_NO_CELLARIN", u"Daily key").native()));
    EXPECT_THAT(run("Password=pw\nProcessErrors=AskUser"),
                HasSubstr(Text("DATASET.ERR_NOBODY_TO_ASK_ABOUT_ERROR") + '\n' + At("in/locked") + '\n'));
    EXPECT_EQ(CountEntries(At("out")), 0U);
}

TEST_F(ScriptsTest, ABackupInsideItsSourceOutlivesIt)
{
    Write("in/a", "a");
    Write("in/backups/b", "b");
    const Tree before = Files("in");
    WriteScript(At("Job.bk"), "TargetDir=@in/backups\nPassword=pw\nShredAfter=Yes\nIncludePath=@in");
    ASSERT_TRUE(Succeeds(run_job));
    EXPECT_TRUE(
        Eventually([&] { return CountEntries(At("in")) == 1 && CountEntries(At("in/backups")) == 1; }));
    ASSERT_TRUE(Succeeds({"-R", "in/backups/Job.ebk", "-T", "out", "-P", "pw"}));
    EXPECT_EQ(Files("out/in"), before);
}

TEST_F(ScriptsTest, AFilesetGoesAndComesBackAsItWas)
{
    Write("in/set/a.txt", "a");
    Write("in/set/sub/run*", "#!/bin/sh");
    Write("in/set/sub/run-not-selected", "stays");
    ASSERT_EQ(chmod(At("in/set/sub/run*").c_str(), 0750), 0);
    Write("whole/sub/b", "b");
    ASSERT_EQ(chmod(At("whole/sub").c_str(), 0500), 0);
    const std::string script = DatasetPath(DatasetFile::FilesetScript, u"Work").native();
    const std::string fileset = DatasetPath(DatasetFile::EncryptedFileset, u"Work").native();
    WriteScript(script, "IncludeFiles=@in/set\nIncludePath=@in/set/sub/run*\nIncludePath=@whole\n");
    ASSERT_EQ(chmod(script.c_str(), 0640), 0);
    const auto state = [&] {
        struct stat status {};
        stat(script.c_str(), &status);
        return std::tuple(Files(), Snapshot(At("whole"), Compare::ContentsModesAndTimes),
                          Snapshot(At("in/set/sub"), Compare::ContentsModesAndTimes), ReadFile(script),
                          status.st_mode);
    };
    const auto before = state();

    ASSERT_TRUE(Succeeds({"-Fe", "Work", "-P", "pw"}));
    EXPECT_FALSE(Exists(script));
    ASSERT_TRUE(Eventually([&] {
        return CountEntries(At("")) == 2 && CountEntries(At("in/set")) == 1 &&
               CountEntries(At("in/set/sub")) == 1;
    }));
    EXPECT_TRUE(FailsWith("ERR.WRONG_PASSWORD_KEY", {"-Fd", "Work", "-P", "wrong"}));
    ASSERT_TRUE(Succeeds({"-Fd", "Work", "-P", "pw"}));
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(Exists(fileset));
}

TEST_F(ScriptsTest, AFilesetNameWithAFolderPartFindsNothingAndTouchesNothing)
{
    // A script and an encrypted fileset that lie beside the fileset folder, not in it.
    Write("in/a", "a");
    Write("in/b", "b");
    const std::string filesets = dori::ParentDir(DatasetPath(DatasetFile::FilesetScript, u"x")).native();
    const std::string outside = dori::ParentDir(dori::xstring::from_native(filesets)).native();
    WriteScript(filesets + "/Made.fs", "IncludePath=@in/b\n");
    ASSERT_TRUE(Succeeds({"-Fe", "Made", "-P", "pw"}));
    ASSERT_TRUE(Eventually([&] { return CountEntries(At("in")) == 1 && CountEntries(filesets) == 1; }));
    ASSERT_EQ(rename((filesets + "/Made.efs").c_str(), (outside + "/Esc.efs").c_str()), 0);
    WriteScript(outside + "/Esc.fs", "IncludePath=@in/a\n");

    const auto state = [&] { return std::pair(Snapshot(outside), Files()); };
    const auto before = state();
    for (const auto& [command, extension] : {std::pair{"-Fe", ".fs"}, {"-Fd", ".efs"}}) {
        const Outcome outcome = Consolan({command, "../Esc", "-P", "pw"});
        EXPECT_EQ(outcome.exit_code, 1) << command;
        const std::string missing =
            dori::xstring::from_native(filesets + "/../Esc" + extension).shorten().native();
        EXPECT_THAT(outcome.output, HasSubstr(missing + '\n' + std::strerror(ENOENT))) << command;
    }
    EXPECT_EQ(state(), before);
}

TEST_F(ScriptsTest, AServiceHasNoFilesets)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can be the system account";
    for (const char* command : {"-Fe", "-Fd"})
        EXPECT_THAT(RunCommand({ProgramPath("Consolan"), command, "Work", "-P", "pw"},
                               {.folder = {}, .environment = {"HOME", "XDG_CONFIG_HOME"}})
                        .output,
                    HasSubstr(Text("CONSOLAN.ERR_FILESET_NO_USER")));
}

TEST_F(ScriptsTest, ABadScriptChangesNothing)
{
    Write("in/a", "a");
    const std::string good =
        "TargetDir=" + At("out") + "\nPassword=pw\nShredAfter=Yes\nIncludePath=" + At("in");
    for (const auto& [text, error] : {std::pair{good + "\nColour=red", "Invalid script command \"Colour\""},
                                      {Noise(5000), "Invalid "},
                                      {good + "\nTargetDir=Nowhere", "\"Nowhere\""},
                                      {good + "\nTargetDir=..", "uploader"}}) {
        Write("Job.bk", text);
        const Tree before = Files();
        const Outcome outcome = Consolan(run_job);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_THAT(outcome.output, HasSubstr(error));
        EXPECT_EQ(outcome.output.find('\x1B'), std::string::npos);
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(ScriptsTest, AnUploaderThatCannotStartLeavesANamedPrivateBackup)
{
    Write("bin/Backup Uploaders/Broken", "no program");
    ASSERT_EQ(chmod(At("bin/Backup Uploaders/Broken").c_str(), 0755), 0);
    ASSERT_EQ(
        RunCommand({"cp", "-rL", ProgramPath("Consolan"), ProgramPath("Localization"), At("bin")}).exit_code,
        0);
    Write("a", "a");
    Job("TargetDir=Broken\nPassword=pw\nIncludePath=@a");

    const Outcome outcome = RunCommand({At("bin/Consolan"), "-Bd", At("Job.bk")},
                                       {.folder = {}, .environment = {"TMPDIR=" + At("out")}});
    const std::string folder = At("out/velkarn-uploads-" + std::to_string(geteuid()));
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output,
                HasSubstr(Text("DATASET.ERR_UPLOADER_NOT_STARTED") + '\n' + folder + "/Job.ebk"));
    EXPECT_EQ(dori::GetFileStatus(folder.c_str()).mode, 0700U);
    EXPECT_EQ(Restored(folder + "/Job.ebk"), (Tree{{"a", "a"}}));
}

} // namespace
} // namespace test
