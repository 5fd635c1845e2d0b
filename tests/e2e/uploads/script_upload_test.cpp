#include "suite/options.h"
#include "support/cloud/fake_cloud.h"
#include "support/core/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace test {
namespace {

TEST(ScriptUpload, EachUploaderSignsInSendsTheBackupAndDeletesIt)
{
    for (const std::string uploader : {"Nimbrel", "Cirrant", "Stratel"}) {
        SCOPED_TRACE(uploader);
        FakeCloud cloud;
        const TempDir folder;
        WriteFile(folder / "in/letter", "dear reader");
        WriteFile(folder / "My Job.bk",
                  "TargetDir=" + uploader + "\nPassword=pw\nShredAfter=Yes\nIncludePath=" + folder / "in");
        // The browser only notes where it was sent.
        WriteFile(folder / "bin/xdg-open",
                  "#!/bin/sh\nprintf %s \"$1\" > \"$0.new\" && mv \"$0.new\" \"$0.url\"\n");
        ASSERT_EQ(chmod((folder / "bin/xdg-open").c_str(), 0755), 0);

        const Outcome outcome =
            RunCommand({ProgramPath("Consolan"), "-Bd", folder / "My Job.bk"},
                       {.folder = {},
                        .environment = {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + folder.path(),
                                        "PATH=" + folder / "bin" + ':' + getenv("PATH")}});
        ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
        ASSERT_TRUE(Eventually([&] { return Exists(folder / "bin/xdg-open.url"); }));
        const std::string local = folder / "velkarn-uploads-" + std::to_string(geteuid()) + "/My Job.ebk";
        const std::string backup = ReadFile(local);

        cloud.SignIn(ReadFile(folder / "bin/xdg-open.url"));
        ASSERT_TRUE(Eventually([&] { return !Exists(local); }));
        const auto files = cloud.state().files;
        ASSERT_EQ(files.size(), 1U);
        EXPECT_TRUE(files.begin()->first.ends_with("My Job.ebk")) << files.begin()->first;
        EXPECT_EQ(files.begin()->second, backup);

        WriteFile(folder / "fetched.ebk", files.begin()->second);
        RunCommand(
            {ProgramPath("Consolan"), "-R", folder / "fetched.ebk", "-T", folder / "back", "-P", "pw"});
        EXPECT_EQ(Snapshot(folder / "back/in"), Snapshot(folder / "in"));
        EXPECT_EQ(ReadFile(folder / "in/letter"), "dear reader") << "an upload never shreds";
    }
}

TEST(ScriptUpload, ASavedTokenNeedsNoDisplay)
{
    FakeCloud cloud;
    velkarn::SetStringOption(velkarn::StringOption::StratelRefreshToken, FakeCloud::kRefreshToken);
    const TempDir folder;
    // A scheduled job often names a display that went away at the last logout.
    for (const char* display : {"DISPLAY=", "DISPLAY=:4711"}) {
        WriteFile(folder / "job.ebk", display);
        const Outcome outcome =
            RunCommand({ProgramPath("Backup Uploaders/Stratel"), folder / "job.ebk"},
                       {.environment = {display, "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY="}});
        ASSERT_EQ(outcome.exit_code, 0) << display << outcome.output;
        EXPECT_EQ(cloud.state().files.at("job.ebk"), display);
    }
}

} // namespace
} // namespace test
