#include "suite/switches.h"

#include "base/error.h"
#include "suite/catalogue.h"

#include <gmock/gmock.h>

namespace velkarn {
namespace {

const SwitchTable kTable{{{"B"},
                          {"Kh", SwitchKind::String, {"P"}},
                          {"P", SwitchKind::Secret},
                          {"I", SwitchKind::List},
                          {"S", SwitchKind::Number}}};

Switches Parse(const char* line)
{
    return {xstring(line).split(u" "), kTable};
}

TEST(Switches, TellPathsFromSwitches)
{
    const Switches given =
        Parse("/i /usr/b b.txt a.txt A.txt /b/ //b a.txt /b -KH /home -p x /S 99999999999");
    EXPECT_THAT(given.list("I"), testing::ElementsAre("//b", "/b/", "/usr/b", "A.txt", "a.txt", "b.txt"));
    EXPECT_TRUE(given.has("B"));
    EXPECT_EQ(given.text("Kh"), "/home");
    EXPECT_EQ(given.number("S"), 2147483647u);
}

TEST(Switches, NameWhatIsWrong)
{
    const struct {
        const char *line, *key, *argument;
    } cases[] = {
        {"/B file", "COMMON.CMDLINE_UNEXPECTED_ARGUMENT", "file"},
        {"/x", "COMMON.CMDLINE_UNKNOWN_SWITCH", "/x"},
        {"/I a -x", "COMMON.CMDLINE_UNKNOWN_SWITCH", "/x"},
        {"-", "COMMON.CMDLINE_UNKNOWN_SWITCH", "/"},
        {"/b -B", "COMMON.CMDLINE_DUPLICATE_SWITCH", "/B"},
        {"/P x /Kh y", "COMMON.CMDLINE_CONFLICTING_SWITCHES", ""},
        {"/I", "COMMON.CMDLINE_MISSING_ARGUMENT", ""},
        {"/I /S 3", "COMMON.CMDLINE_UNEXPECTED_SWITCH", "/S"},
        {"/S -3", "COMMON.CMDLINE_INVALID_ARGUMENT", "-3"},
    };
    for (const auto& wrong : cases)
        EXPECT_THAT([&] { Parse(wrong.line); }, testing::ThrowsMessage<generic_error>(testing::StrEq(
                                                    GetMessageText(wrong.key, wrong.argument).native())))
            << wrong.line;
}

TEST(Switches, WipeASecretFromTheArguments)
{
    std::string words[] = {"program", "-Kh", "two words", "-P", "secret"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data()};
    const Switches given(5, argv, kTable);
    EXPECT_EQ(given.text("P"), "secret");
    EXPECT_EQ(words[4].find_first_of("secret"), std::string::npos);
    EXPECT_EQ(words[2], "two words");
}

} // namespace
} // namespace velkarn
