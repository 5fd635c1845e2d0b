#include "suite/catalogue.h"

#include "own_installation.h"
#include "suite/folders.h"
#include "suite/target_names.h"
#include "suite/velkarn_error.h"

#include <regex.h>
#include <set>

namespace velkarn {
namespace {

void WriteMessages(const std::string& name, std::string_view text)
{
    test::WriteFile(GetProgramDir().native() + "Localization/" + name, text);
}

/// The string literals that have the form of a key.
std::set<std::string> KeysIn(const std::string& source)
{
    regex_t key;
    regcomp(&key, R"("[A-Z][A-Z0-9_]+\.[A-Z][A-Z0-9_.]*[A-Z0-9]")", REG_EXTENDED);
    std::set<std::string> keys;
    regmatch_t match;
    for (const char* rest = source.c_str(); regexec(&key, rest, 1, &match, 0) == 0; rest += match.rm_eo)
        keys.emplace(rest + match.rm_so + 1, rest + match.rm_eo - 1);
    regfree(&key);
    return keys;
}

TEST(Catalogue, HoldsEveryKeyThatTheCodeNames)
{
    const std::set<std::string> file_names{"DESCRIPT.ION"};
    bool any = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELKARN_SOURCE_DIR)) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
            continue;
        for (const std::string& key : KeysIn(test::ReadFile(entry.path()))) {
            EXPECT_TRUE(FindMessage(key.c_str()).found || file_names.contains(key))
                << key << " in " << entry.path();
            any = true;
        }
    }
    EXPECT_TRUE(any);
}

TEST(Catalogue, ReadsEveryFormOfEntry)
{
    if (!test::InOwnInstallation())
        return;
    WriteMessages(
        "A.409", "A comment\r\n .INDENTED is one too\r\n.Plain \t text  \r\n.PLAIN second\r\n"
                 ".ESCAPES a\\tb\\nc\\d\n.BLOCK \t\none\n\n.two\n.\n.B.DOTTED first file\n.OPEN\nto the end");
    WriteMessages("A.B.409", ".DOTTED second file\n");
    const std::pair<const char*, const char*> cases[] = {
        {"a.plain", "text  "},    {"A.ESCAPES", "a\tb\nc\\d"},  {"A.BLOCK", "one\n\n.two"},
        {"A.OPEN", "to the end"}, {"A.B.DOTTED", "first file"}, {"A.INDENTED", "Unknown message: a.indented"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(LookupMessage(key), text);
}

TEST(Catalogue, FallsBackFromTheLanguageToEnglish)
{
    if (!test::InOwnInstallation())
        return;
    WriteMessages("A.409", ".ONE one %u\n.TWO two\n");
    WriteMessages("A.407", ".ONE eins %u%%\n.HOSTILE %s%s%n\n");
    WriteMessages("A.40C", ".TWO deux\n");

    SetMessageLanguage(0x407);
    EXPECT_EQ(GetMessageText("A.ONE", 1), "eins 1%");
    EXPECT_EQ(GetMessageText("A.TWO"), "two");
    EXPECT_EQ(GetMessageText("A.HOSTILE", u"x"), "x%s%n");
    EXPECT_EQ(GetMessageText("A.%s", u"x"), "Unknown message: a.%s");

    SetMessageLanguage(0x40C);
    EXPECT_EQ(GetMessageText("A.ONE", 1), "one 1");
    EXPECT_EQ(velkarn_error("A.TWO", u"100%s").message(), "deux\n100%s");
}

TEST(Catalogue, WithoutFilesErrorsStillSaySomething)
{
    if (!test::InOwnInstallation())
        return;
    EXPECT_THROW(SetMessageLanguage(kDefaultLanguage), app_error);
    EXPECT_EQ(velkarn_error("Err.X").message(),
              "Failed to get error message Err.X\nFailed to load default messages (.409 files).");
}

TEST(Catalogue, NamesTargets)
{
    const std::pair<unsigned, const char*> cases[] = {{3, "File System"},
                                                      {26, "Drive Z:"},
                                                      {34, "Documents"},
                                                      {59, "System Files"},
                                                      {60, "Unknown Folder 60"}};
    for (const auto& [target, name] : cases)
        EXPECT_EQ(GetTargetDisplayName(static_cast<TARGETS>(target)), name);
}

TEST(Catalogue, AbridgesLongListsOfLines)
{
    const auto numbered = [](std::size_t count) {
        std::vector<xstring> lines;
        for (std::size_t i = 1; i <= count; ++i)
            lines.push_back(Format(u"/f%u", i));
        return lines;
    };
    const xstring ten = u"/f1\n/f2\n/f3\n/f4\n/f5\n/f6\n/f7\n/f8\n/f9\n/f10";
    const struct {
        std::size_t count;
        std::size_t most_shown;
        xstring text;
    } cases[] = {
        {0, 10, u""},
        {3, 10, u"/f1\n/f2\n/f3"},
        {10, 10, ten},
        {11, 10, ten + u"\n... and 1 more."},
        {250, 10, ten + u"\n... and 240 more."},
        {13, 12, u"/f1\n/f2\n/f3\n/f4\n/f5\n/f6\n/f7\n/f8\n/f9\n/f10\n/f11\n/f12\n... and 1 more."},
        {2, 0, u"... and 2 more."},
    };
    for (const auto& [count, most_shown, text] : cases)
        EXPECT_EQ(AbridgeLines(numbered(count), most_shown), text)
            << count << " lines, " << most_shown << " shown";
}

} // namespace
} // namespace velkarn
