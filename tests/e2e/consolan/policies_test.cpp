#include "consolan_fixture.h"

#include <filesystem>

namespace test {
namespace {

using testing::HasSubstr;

/// A container whose "a" is newer than that in "out", and whose "b" is of the same age.
class Conflicts : public ConsolanTest {
protected:
    void SetUp() override
    {
        Write("a", "stored", 2000);
        Write("b", "stored", 2000);
        ASSERT_TRUE(Succeeds({"-E", "-I", "a", "b", "-O", "x.edc", "-P", "pw"}));
    }

    Words PrepareDecryption(const std::string& policy) const
    {
        std::filesystem::remove_all(At("out"));
        Write("out/a", "there", 1000);
        Write("out/b", "there", 2000);
        return {"-D", "x.edc", "-T", "out", "-P", "pw", policy};
    }
};

TEST_F(Conflicts, EachSwitchHasItsEffect)
{
    const std::pair<const char*, Tree> cases[] = {
        {"-Y", {{"a", "stored"}, {"b", "stored"}}},
        {"-Yo", {{"a", "stored"}, {"b", "there"}}},
        {"-Yn", {{"a", "there"}, {"b", "there"}}},
        {"-Yv", {{"a", "there"}, {"a (2)", "stored"}, {"b", "there"}, {"b (2)", "stored"}}},
    };
    for (const auto& [policy, expected] : cases) {
        EXPECT_TRUE(Succeeds(PrepareDecryption(policy)));
        EXPECT_EQ(Files("out"), expected) << policy;
    }
}

TEST_F(Conflicts, AreAskedAboutOnTheTerminal)
{
    const char* const choice = "Your choice";
    const char* const name = "New name";
    const char* const end_of_input = "\x04";
    const struct {
        std::vector<std::pair<const char*, const char*>> dialogue;
        int exit_code;
        Tree expected;
    } cases[] = {
        {{{choice, "skip all"}}, 0, {{"a", "there"}, {"b", "there"}}},
        {{{choice, "re"}, {choice, "5"}}, 0, {{"a", "stored"}, {"b", "there"}}},
        {{{choice, "ren"}, {name, "../c"}, {name, " c "}, {choice, "Replace"}},
         0,
         {{"a", "there"}, {"c", "stored"}, {"b", "stored"}}},
        {{{choice, end_of_input}}, 1, {{"a", "there"}, {"b", "there"}}},
    };
    for (const auto& [dialogue, exit_code, expected] : cases) {
        Process program = Start(PrepareDecryption("-Ya"));
        for (const auto& [prompt, line] : dialogue)
            program.answer(prompt, line);
        const Outcome outcome = program.wait();
        EXPECT_EQ(outcome.exit_code, exit_code) << outcome.output;
        EXPECT_EQ(Files("out"), expected) << outcome.output;
    }
}

using Outputs = ConsolanTest;

TEST_F(Outputs, AnOldFileIsReplacedOnlyByACompleteOne)
{
    Write("old", "1");
    Write("new", "2");
    ASSERT_TRUE(Succeeds({"-E", "-I", "old", "-Or", "x.edc", "-P", "pw"}));
    const Tree before = Files();
    EXPECT_EQ(Consolan({"-E", "-I", "new", "nothing", "-Or", "x.edc", "-P", "pw"}).exit_code, 1);
    EXPECT_EQ(Consolan({"-E", "-I", "new", "-Or", "x.edc", "-K", "missing.kf"}).exit_code, 1);
    EXPECT_EQ(Files(), before);

    ASSERT_TRUE(Succeeds({"-E", "-I", "old", "-Ov", "x.edc", "-P", "pw"}));
    ASSERT_TRUE(Succeeds({"-E", "-I", "new", "-Or", "x.edc", "-P", "pw"}));
    EXPECT_EQ(Contents("x (2).edc"), (Tree{{"old", "1"}}));
    EXPECT_EQ(Contents("x.edc"), (Tree{{"new", "2"}}));
}

TEST_F(Outputs, ErrorsArePassedOverOnlyOnRequest)
{
    Write("a", "1");
    const Outcome ignored = Consolan({"-E", "-I", "a", "gone\x1b[2J", "-O", "g.edc", "-G", "-P", "pw"});
    EXPECT_EQ(ignored.exit_code, 0);
    EXPECT_THAT(ignored.output, HasSubstr("gone?[2J"));

    Process asked = Start({"-E", "-I", "a", "gone", "lost", "-O", "ga.edc", "-Ga", "-P", "pw"});
    asked.answer("Your choice", "Ignore All");
    EXPECT_EQ(asked.wait().exit_code, 0);
    EXPECT_EQ(Contents("ga.edc"), (Tree{{"a", "1"}}));
}

TEST_F(Outputs, AStopNamesTheFileThatFailed)
{
    Write("noise", Noise(100'000));
    ASSERT_TRUE(Succeeds({"-E", "-I", "noise", "-O", "x.edc", "-P", "pw"}));
    FlipByte(At("x.edc"), 50'000);
    const Outcome stopped = Consolan({"-D", "x.edc", "-T", "out", "-P", "pw"});
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_THAT(stopped.output, testing::AllOf(HasSubstr("Stopped at \"" + At("out/noise") + "\""),
                                               HasSubstr(Text("STORAGE.ERR_FILE_DAMAGED"))));
}

TEST_F(Outputs, ARunHidesItsPasswordAndTidiesUpAfterCtrlC)
{
    Write("a", "1");
    const Tree before = Files();
    Process program = Start({"-E", "-I", "a", "gone", "-O", "x.edc", "-Ga", "-P", "sesame"});
    ASSERT_TRUE(Eventually([&] { return program.output().find("Your choice") != std::string::npos; }));
    const std::string listed =
        RunCommand({"cat", "/proc/" + std::to_string(program.pid()) + "/cmdline"}).output;
    EXPECT_THAT(listed, testing::AllOf(HasSubstr("x.edc"), testing::Not(HasSubstr("sesame"))));

    program.signal(SIGINT);
    EXPECT_EQ(program.wait().exit_code, 1);
    EXPECT_EQ(Files(), before);
}

} // namespace
} // namespace test
