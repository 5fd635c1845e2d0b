#include "base/error.h"
#include "base/xstring.h"
#include "support/core/files.h"

#include <gmock/gmock.h>

#include <set>

namespace dori {
namespace {

using Items = std::vector<xstring>;

TEST(String, EditsInPlaceEvenWithItselfAsArgument)
{
    xstring text = u"0123456789";
    text += text;
    text.insert(2, text).erase(4, 30);
    EXPECT_EQ(text, u"0101456789");
    EXPECT_EQ(xstring(u"aXa").replace(u"a", u"aa"), u"aaXaa");
    EXPECT_EQ(xstring(u"aXa").replace(u"", u"b"), u"aXa");
    EXPECT_EQ(xstring(u"  a \t\n b  ").trim_and_collapse(), u"a b");
    EXPECT_EQ(xstring(u"Größe").make_upper(), u"GRÖßE");
    EXPECT_EQ(xstring(64, u'x').shorten(), xstring(64, u'x'));
    EXPECT_EQ(xstring(65, u'x').shorten(), xstring(61, u'x') + u"...");
    EXPECT_EQ(xstring(u"a").right(), u"a");
}

TEST(String, WipesWhatStopsBeingText)
{
    xstring text = u"  secret word  ";
    const std::u16string_view buffer = text.view();
    text.trim().erase(0, 7);
    EXPECT_EQ(buffer, std::u16string(u"word") + std::u16string(11, 0));
}

TEST(String, SearchesInBothDirections)
{
    const xstring text = u"/a/b.c";
    EXPECT_EQ(text.find(u"b."), 3);
    EXPECT_EQ(text.find(u"B"), xstring::npos);
    EXPECT_EQ(text.find(u"c", 6), xstring::npos);
    EXPECT_EQ(text.find(u"", 3), 3);
    EXPECT_EQ(text.find(u"", 6), xstring::npos);
    EXPECT_EQ(text.find_last_of(u"/"), 2);
    EXPECT_EQ(text.find_first_of(u"/", 0, false), 0);
    EXPECT_EQ(text.find_first_not_of(u"/a"), 3);
    EXPECT_EQ(text.find_first_not_of(u""), xstring::npos);
    EXPECT_EQ(xstring().find_last_of(u"/"), xstring::npos);
}

TEST(String, TheLeftOperandDecidesAboutCase)
{
    const xstring_nocase blind = u"Path";
    const xstring& as_plain = blind;
    EXPECT_TRUE(as_plain == u"PATH");
    EXPECT_TRUE(blind == xstring(u"PATH"));
    EXPECT_FALSE(xstring(u"PATH") == blind);
    EXPECT_EQ(as_plain.find(u"TH"), 2);
    EXPECT_TRUE(blind.ends_with(u"H"));
    EXPECT_LT(xstring_nocase(u"A_"), xstring_nocase(u"AZ"));
    EXPECT_GT(xstring(u"A_"), xstring(u"AZ"));
    EXPECT_EQ((std::set<xstring>{u"a.txt", u"A.txt"}).size(), 2u);
    EXPECT_EQ((std::set<xstring_nocase>{u"a.txt", u"A.txt", u"a"}).size(), 2u);
}

TEST(String, SplitsLists)
{
    EXPECT_EQ(xstring(u";a;;b c;").split(u"; "), (Items{u"a", u"b", u"c"}));
    const std::pair<xstring, Items> cases[] = {
        {u" \t", {}},
        {u" a, b,", {u"a", u" b", u""}},
        {u"a, \"b,c\" dropped,d", {u"a", u" \"b", u"c\" dropped", u"d"}},
        {u"a,\"b,c\" dropped,d", {u"a", u"b,c", u"d"}},
        {u" \t\"x, y\" z, \"w\"", {u"x, y", u" \"w\""}},
        {u",\"open", {u"", u"open"}},
        {u"\"\",", {u"", u""}},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(text.split_quoted(), items) << text;
}

TEST(Encodings, AnyBytesSurviveAsAFileName)
{
    const std::string names[] = {
        "\xEF\xBB\xBFmark",     "caf\xE9",          "\xC0\xAF",         "\xED\xB2\x80",
        "\xF0\x9F\x94\x91\x80", "\xF4\x90\x80\x80", test::Noise(100000)};
    for (const std::string& name : names)
        EXPECT_TRUE(xstring::from_native(name).native() == name) << name.substr(0, 20);
    EXPECT_EQ(xstring::from_native("\xC3\xA9\xE9\xF0\x9F\x94\x91"), u"é\xDCE9\U0001F511");
    EXPECT_EQ(xstring::from_native("a\xE9").utf8(), "a\uFFFD");
    EXPECT_EQ(xstring(u"\xDC2F").native(), "\uFFFD") << "an escape must never give a separator";
}

TEST(Encodings, NarrowTextIsUtf8OnlyWhenItIsWellFormed)
{
    const std::pair<const char*, const char16_t*> cases[] = {
        {"\xEF\xBB\xBF"
         "A",
         u"A"},
        {"\xC3\xA9", u"é"},
        {"\xE9", u"é"},
        {"\xA3"
         "5 \x80",
         u"£5 €"},
        {"\xFC", u"ü"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(xstring(bytes), text);
    EXPECT_EQ(xstring(u"€ü\u0080Ж").ansi(), "\x80\xFC??");
    EXPECT_THROW(xstring().assign("", 0x1000001), app_error);
}

TEST(Encodings, LittleEndianUtf16KeepsEveryUnitAndDropsAnOddByte)
{
    using namespace std::string_literals;
    // 16 units fill a step of the capacity exactly, so the terminator lands in the next one.
    const std::u16string sixteen = u"0123456789abcdef";
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"a", u""},
        {"a\0\0\0\xFF\xD8"s, u"a\0\xD8FF"s},
        {"\x16\x04\x43"s, u"\u0416"},
        {std::string(AsChars(xstring(sixteen).utf16le())), sixteen},
    };
    int row = 0;
    for (const auto& [bytes, text] : cases) {
        const xstring decoded = xstring::from_utf16le(AsBytes(bytes));
        EXPECT_EQ(decoded.view(), text) << "row " << row;
        EXPECT_EQ(decoded.c_str()[decoded.length()], 0) << "row " << row++;
    }
}

TEST(Encodings, UnmarkedUtf16NeedsZerosAtMostPositionsOfOneSide)
{
    using namespace std::string_literals;
    const std::pair<std::string, bool> cases[] = {
        {std::string(AsChars(xstring(u"Жук 1\r\n").utf16le())), true},
        {"\0/\0a\0\n"s, true},
        {"a\0"s, true},
        {"plain text", false},
        // One stray zero, or a few, on one side only.
        {"/home/a\n\0\n/home/b\n"s, false},
        {"/a\0\n\0/b\n"s, false},
        // Zeros on both sides are no text at all.
        {"\0\0\0\0a\0b\0"s, false},
        {"\xEF\xBB\xBF"
         "a\0b\0"s,
         false},
    };
    int row = 0;
    for (const auto& [bytes, utf16] : cases)
        EXPECT_EQ(xstring::is_utf16(AsBytes(bytes)), utf16) << "row " << row++;
}

} // namespace
} // namespace dori
