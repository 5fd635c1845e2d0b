#include "consolan_fixture.h"

#include "base/xfile.h"
#include "engines/engines.h"
#include "keys/key_file.h"
#include "support/keys/stand_in_yubikey.h"

namespace test {
namespace {

using Shredding = ConsolanTest;
using testing::HasSubstr;

TEST_F(Shredding, TakesTheStoredInputsAndNothingElse)
{
    Write("in/dir/a", "a");
    Write("in/x*", "star");
    const Tree stored = Files("in");
    Write("in/xy", "only looks like a match");
    ASSERT_TRUE(Succeeds({"-E", "-I", "in/dir", "in/x*", "-O", "x.edc", "-S", "2", "-P", "pw"}));
    EXPECT_EQ(Files("in"), (Tree{{"xy", "only looks like a match"}}));
    EXPECT_EQ(Contents("x.edc"), stored);
}

TEST_F(Shredding, LeavesAndNamesWhatWasNotStored)
{
    Write("dir/skipped", "first");
    ASSERT_TRUE(Succeeds({"-E", "-I", "dir", "-O", "x.edc", "-P", "pw"}));
    Write("dir/skipped", "the only copy", 1'600'000'000);
    Write("dir/stored", "stored");
    ASSERT_EQ(mkfifo(At("dir/fifo").c_str(), 0600), 0);

    const Outcome outcome = Consolan({"-E", "-I", "dir", "-Ou", "x.edc", "-Yn", "-S", "1", "-P", "pw"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output, HasSubstr("dir/skipped"));
    EXPECT_EQ(Files("dir"), (Tree{{"skipped", "the only copy"}, {"fifo", "<special>"}}));
}

TEST_F(Shredding, FailsWhenPlaintextSurvives)
{
    Write("in use", "text");
    dori::xfile reader;
    reader.open(At("in use").c_str(), dori::Access::Read, dori::Disposition::OpenExisting, dori::Share::Read);
    EXPECT_TRUE(FailsWith("CONSOLAN.ERR_SHREDDING_FAILED",
                          {"-E", "-I", "in use", "-O", "x.edc", "-S", "1", "-P", "pw"}));
    EXPECT_EQ(Contents("x.edc"), (Tree{{"in use", "text"}}));
}

TEST_F(Shredding, SparesAnOutputThatLiesInsideAnInput)
{
    Write("dir/a", "a");
    Write("dir/sub/b", "b");
    const Tree stored = Files();
    EXPECT_TRUE(FailsWith("CONSOLAN.ERR_NOT_SHREDDED",
                          {"-E", "-I", "dir", "-O", "dir/sub/x.edc", "-S", "1", "-P", "pw"}));
    EXPECT_THAT(Files("dir"), testing::ElementsAre(testing::Key("sub"), testing::Key("sub/x.edc")));
    EXPECT_EQ(Contents("dir/sub/x.edc"), stored);
}

TEST_F(Shredding, SparesTheKeyThatOpensTheOutput)
{
    velkarn::RegisterEngines();
    Write("log/key", YubikeyLogLine(YubikeySecret()));
    Write("log/a", "a");
    Write("file/a", "a");
    velkarn::CreateKeyFile(At("file/key").c_str());

    for (const auto& [name, input] : {std::pair<std::string, std::string>{"-K", "file"}, {"-Kd", "log"}}) {
        const std::string key = input + "/key", output = input + ".edc";
        EXPECT_TRUE(
            FailsWith("CONSOLAN.ERR_NOT_SHREDDED", {"-E", "-I", input, "-O", output, "-S", "1", name, key}));
        EXPECT_THAT(Files(input), testing::ElementsAre(testing::Key("key")));
        EXPECT_TRUE(Succeeds({"-D", output, "-T", "out", name, key}));
    }
}

} // namespace
} // namespace test
