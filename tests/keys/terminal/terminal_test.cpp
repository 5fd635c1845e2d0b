#include "suite/catalogue.h"
#include "suite/folders.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string Text(const char* key)
{
    return velkarn::LookupMessage(key).native();
}

std::string KeyIn(const Outcome& outcome)
{
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    return outcome.output.substr(outcome.output.find("key="), 80);
}

class KeyTerminalTest : public testing::Test {
protected:
    TempDir folder_;
    std::vector<std::string> command_ = {(velkarn::GetProgramDir() + "key_probe").native(),
                                         folder_ / "block"};
};

TEST_F(KeyTerminalTest, PasswordAndNewKeyFileOpenInAnotherProcess)
{
    Process creator(command_, {.terminal = true});
    creator.answer("Password:", "");
    creator.answer("3) Password and key file", "3");
    creator.answer("Password:", " ");
    creator.answer(Text("KM.ERR_EMPTY_PASSWORD") + "\r\nPassword:", "hunter2");
    creator.answer("Repeat password:", "hunter3");
    creator.answer(Text("KM.ERR_PASSWORDS_DIFFER") + "\r\nPassword:", "hunter2");
    creator.answer("Repeat password:", "hunter2");
    creator.answer("Key file:", folder_ / "new.kf");
    creator.answer("Create a new key file there?", "y");
    const Outcome created = creator.wait();
    EXPECT_THAT(created.output, Not(HasSubstr("hunter")));

    Process opener(command_, {.terminal = true});
    opener.answer("Password:", "hunter3");
    opener.answer("Password:", "hunter2");
    opener.answer("Key file:", folder_ / "block");
    opener.answer(Text("KM.ERR_NOT_KEY_FILE"), folder_ / "new.kf");
    const Outcome opened = opener.wait();
    EXPECT_THAT(opened.output, HasSubstr(Text("ERR.WRONG_PASSWORD_KEY")));
    EXPECT_EQ(KeyIn(opened), KeyIn(created));
}

TEST_F(KeyTerminalTest, FailsAtOnceWithNobodyToAsk)
{
    const Outcome outcome = RunCommand(command_);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output, HasSubstr(Text("ERR.NOBODY_TO_ASK")));
    EXPECT_FALSE(Exists(folder_ / "block"));
}

} // namespace
} // namespace test
