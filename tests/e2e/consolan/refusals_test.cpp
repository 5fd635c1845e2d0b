#include "consolan_fixture.h"
#include "suite/options.h"

#include "cli/consolan/switch_table.h"

namespace test {
namespace {

using Refusals = ConsolanTest;
using testing::HasSubstr;

TEST_F(Refusals, ExitWithOneAndChangeNothing)
{
    Write("a", "not a container, though long enough to be taken for the head of one");
    Write("dir/b", "b");
    ASSERT_TRUE(Succeeds({"-E", "-I", "a", "-O", "x.edc", "-P", "pw"}));
    ASSERT_TRUE(Succeeds({"-B", "-I", "a", "-O", "x.ebk", "-P", "pw"}));
    const Tree before = Files();

    const std::pair<const char*, Words> cases[] = {
        {"ERR.WRONG_PASSWORD_KEY", {"-D", "x.edc", "-T", "out", "-P", "wrong"}},
        {"ERR.WRONG_PASSWORD_KEY", {"-E", "-I", "dir", "-Ou", "x.edc", "-P", "wrong"}},
        {"CONSOLAN.ERR_LOCAL_SYSTEM", {"-D", "x.edc", "-T", "out"}},
        {"CONSOLAN.ERR_LOCAL_SYSTEM", {"-D", "x.edc", "-T", ".", "-Ya", "-P", "pw"}},
        {"CONSOLAN.ERR_FILE_EXISTS", {"-D", "x.edc", "-T", ".", "-P", "pw"}},
        {"CONSOLAN.ERR_FILE_EXISTS", {"-E", "-I", "a", "dir", "-Ou", "x.edc", "-G", "-P", "pw"}},
        {"CONSOLAN.ERR_IS_BACKUP", {"-D", "x.ebk", "-T", "out", "-P", "pw"}},
        {"CONSOLAN.ERR_NOT_BACKUP", {"-R", "x.edc", "-P", "pw"}},
        {"ERR.NOT_CONTAINER", {"-D", "a", "-T", "out", "-P", "pw"}},
        {"ERR.NOT_CONTAINER", {"-E", "-I", "dir", "-Ou", "a", "-P", "pw"}},
        {"CONSOLAN.ERR_CONTAINER_NOT_FOUND", {"-D", "y.edc", "-T", "out", "-P", "pw"}},
        {"CONSOLAN.ERR_NO_TARGET_DIR", {"-D", "x.edc", "-P", "pw"}},
        {"CONSOLAN.ERR_NO_TARGET_DIR", {"-R", "x.ebk", "-T", "", "-Y", "-P", "pw"}},
        {"CONSOLAN.ERR_TARGET_DIR_NOT_ACCESSIBLE", {"-D", "x.edc", "-T", "a", "-P", "pw"}},
        {"CONSOLAN.ERR_NO_OUTPUT", {"-E", "-I", "a", "-P", "pw"}},
        {"CONSOLAN.ERR_OUTPUT_EXIST", {"-E", "-I", "dir", "-O", "x.edc", "-P", "pw"}},
        {"CONSOLAN.ERR_INVALID_OUTPUT", {"-E", "-I", "a", "-Or", "dir", "-P", "pw"}},
        {"COMMON.CMDLINE_CONFLICTING_SWITCHES", {"-B", "-C", "AES"}},
        {"ERR.CIPHER_NOT_INSTALLED", {"-E", "-I", "dir", "-Or", "x.edc", "-C", "ROT13", "-P", "pw"}},
        {"ERR.PASSWORD_TOO_LONG", {"-E", "-I", "dir", "-Or", "x.edc", "-P", std::string(256, 'x')}},
        {"CONSOLAN.ERR_LOCAL_SYSTEM",
         {"-E", "-I", "dir", "missing", "-Or", "x.edc", "-Ga", "-S", "1", "-P", "pw"}},
    };
    for (const auto& [key, arguments] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_TRUE(FailsWith(key, arguments));
        ASSERT_EQ(Files(), before);
    }
    // A key that was to come from Cellarin is missing because Cellarin is, which no terminal would mend.
    const Outcome named = Consolan({"-E", "-I", "a", "-O", "y.edc", "-Kh", "no such key"});
    EXPECT_EQ(named.exit_code, 1);
    EXPECT_THAT(named.output, HasSubstr("\nVelkarn 8 Command Line Interface.\n"));
    EXPECT_THAT(named.output,
                HasSubstr(velkarn::GetMessageText("ERR.NAMED_KEY_NO_CELLARIN", u"no such key").native()));
    ASSERT_EQ(Files(), before);
    // Shred takes 0 as well, for the number of passes of the settings.
    const std::string passes = velkarn::GetMessageText("CONSOLAN.ERR_SHREDDING_PASSES", 1u, 9u).native();
    for (const char* count : {"0", "10"}) {
        const Outcome outcome = Consolan({"-E", "-I", "a", "-O", "y.edc", "-S", count, "-P", "pw"});
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_THAT(outcome.output, HasSubstr(passes)) << count;
        ASSERT_EQ(Files(), before);
    }
}

TEST_F(Refusals, AFileThatTheBackupHoldsAlreadyIsNamedByTheUsersPath)
{
    Write("a", "a");
    ASSERT_TRUE(Succeeds({"-B", "-I", "a", "-O", "x.ebk", "-P", "pw"}));
    const Outcome outcome = Consolan({"-B", "-I", "a", "-Ou", "x.ebk", "-P", "pw"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output, HasSubstr(Text("CONSOLAN.ERR_FILE_EXISTS") + '\n' + At("a") + '\n'));
    EXPECT_THAT(outcome.output, testing::Not(HasSubstr("File System")));
}

TEST_F(Refusals, TheCellarinOnlyRuleBindsOnlyEncryption)
{
    ASSERT_TRUE(Succeeds({"-E", "-O", "empty.edc", "-P", "pw"}));
    velkarn::SetBooleanOption(velkarn::BooleanOption::FromCellarinOnly, true);
    EXPECT_TRUE(FailsWith("CONSOLAN.ERR_CELLARIN_ONLY", {"-B", "-O", "x.ebk", "-P", "pw"}));
    EXPECT_EQ(Contents("empty.edc"), Tree());
    velkarn::SetBooleanOption(velkarn::BooleanOption::FromCellarinOnly, false);
}

TEST_F(Refusals, NoCommandShowsEverySwitch)
{
    const Outcome outcome = Consolan({});
    EXPECT_EQ(outcome.exit_code, 0);
    for (const auto& row : velkarn::consolan::DefineSwitches().rows)
        EXPECT_THAT(outcome.output, HasSubstr("\n  -" + std::string(row.name) + " "));
}

} // namespace
} // namespace test
