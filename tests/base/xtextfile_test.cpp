#include "base/xtextfile.h"

#include "base/file_fixture.h"

namespace dori {
namespace {

using namespace std::string_literals;
using Lines = std::vector<xstring>;

constexpr std::size_t kBufferSize = 16384;

class TextFiles : public FileFixture {
protected:
    Lines read(const std::string& bytes) const
    {
        test::WriteFile(dir / "f", bytes);
        return LoadTextLines(path("f"));
    }
};

/// Latin-1 text as UTF-16.
std::string Widened(const std::string& text, bool big_endian)
{
    std::string bytes;
    for (const char letter : text)
        bytes += big_endian ? "\0"s + letter : letter + "\0"s;
    return bytes;
}

TEST_F(TextFiles, AccentedLinesReadAlikeInEveryEncodingWhereverTheBufferEnds)
{
    std::vector<std::size_t> paddings{0};
    for (std::size_t back = 0; back < 12; ++back)
        paddings.insert(paddings.end(), {kBufferSize - 1 - back, kBufferSize / 2 - back});

    for (const std::size_t padding : paddings) {
        // The first accent must lie in the sample that decides the encoding.
        const std::string pad(padding ? padding - 1 : 0, 'x');
        const std::string latin = "\xA3" + pad +
                                  "\xFC\xE9\r\nGr\xF6\xDF"
                                  "e";
        const std::string utf8 = "£" + pad + "üé\r\nGröße";
        const Lines expected{u"£" + xstring(pad.c_str()) + u"üé", u"Größe"};

        int form = 0;
        for (const std::string& bytes :
             {latin, utf8, "\xEF\xBB\xBF" + utf8, "\xFF\xFE" + Widened(latin, false),
              "\xFE\xFF" + Widened(latin, true), Widened(latin, false), Widened(latin, true)})
            EXPECT_TRUE(read(bytes) == expected) << "form " << form++ << ", padding " << padding;
    }
}

TEST_F(TextFiles, EachKindOfLineEndEndsOneLine)
{
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {"a\rb", {u"a", u"b"}},
        {"a\n\nb\r\n", {u"a", u"", u"b"}},
        {"\r\r\n\n", {u"", u"", u""}},
        {"\xFF\xFE"
         "a\0\x0A\x01\n\0?"s,
         {u"a\u010A"}},
        {"caf\xE9", {u"café"}},
    };
    for (const auto& [bytes, lines] : cases)
        EXPECT_EQ(read(bytes), lines);
}

TEST_F(TextFiles, AStrayZeroLeavesANarrowFileNarrow)
{
    const Lines expected{u"/home/ä", xstring(std::u16string_view(u"\0", 1)), u"/home/b"};
    EXPECT_EQ(read("/home/ä\n\0\n/home/b\n"s), expected);
    EXPECT_EQ(read("/home/ä\r\n\0\r\n/home/b"s), expected);
}

TEST(TextEncoding, WritesTheMarkAndEndsEveryLineWithCrLf)
{
    const std::pair<TextEncoding, std::string> cases[] = {
        {TextEncoding::Ansi, "\xE9\r\n\r\n\r7\r\n"},
        {TextEncoding::Utf8, "\xEF\xBB\xBFé\r\n\r\n\r7\r\n"},
        {TextEncoding::Utf8Unmarked, "é\r\n\r\n\r7\r\n"},
        {TextEncoding::Utf16, "\xFF\xFE" + Widened("\xE9\r\n\r\n\r7\r\n", false)},
        {TextEncoding::Utf16BigEndian, "\xFE\xFF" + Widened("\xE9\r\n\r\n\r7\r\n", true)},
    };
    for (const auto& [encoding, bytes] : cases)
        EXPECT_EQ(AsChars(EncodeTextFile(u"é\n\r\n\r7\n", encoding)), bytes);
}

TEST_F(TextFiles, ANameThatIsNoUtf8SurvivesTheRoundTrip)
{
    const xstring name = xstring::from_native("/caf\xE9/é");
    SaveTextFile(path("f"), name + u'\n');
    EXPECT_EQ(test::ReadFile(dir / "f"), "\xEF\xBB\xBF/caf\xE9/é\r\n");
    EXPECT_EQ(LoadTextLines(path("f")), Lines{name});
}

} // namespace
} // namespace dori
