#include "base/encoders.h"

#include <gtest/gtest.h>

namespace dori {
namespace {

TEST(Base64, FollowsRfc4648)
{
    const std::pair<const char*, const char16_t*> cases[] = {
        {"", u""},        {"f", u"Zg=="},          {"fo", u"Zm8="},
        {"foo", u"Zm9v"}, {"foobar", u"Zm9vYmFy"}, {"\xFB\xFF", u"+/8="}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(EncoderBase64().encode(AsBytes(bytes)), text);
        EXPECT_EQ(AsChars(EncoderBase64().decode(text)), bytes);
    }
    EXPECT_EQ(EncoderBase64Url().encode(AsBytes("\xFB\xFF")), u"-_8=");
}

TEST(Base64, DecodingDropsWhatIsNotInTheAlphabet)
{
    for (const char16_t* text : {u"Zm\r\n 9=v", u"Zm9vY", u"+Zm/9v\u0141"})
        EXPECT_EQ(AsChars(EncoderBase64Url().decode(text)), "foo");
}

TEST(Base64, NoSeparatorFollowsTheLastLine)
{
    EXPECT_EQ(EncoderBase64().encode_lines(AsBytes("foobar"), 4, u"|"), u"Zm9v|YmFy");
    EXPECT_EQ(EncoderBase64().encode_lines(AsBytes("foobar"), -1, u"|"), u"Zm9vYmFy");
}

TEST(Hex, TakesWholePairsOfDigitsOnly)
{
    EXPECT_EQ(HexToBinary(u"0aFF"), (SecretBytes{0x0A, 0xFF}));
    EXPECT_EQ(HexToBinary(u""), SecretBytes());
    for (const char16_t* text : {u"abc", u"0g", u" 1", u"\u01301"})
        EXPECT_EQ(HexToBinary(text), std::nullopt);
}

} // namespace
} // namespace dori
