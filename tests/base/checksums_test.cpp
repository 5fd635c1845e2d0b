#include "base/crc32.h"
#include "base/encoders.h"
#include "base/md5.h"
#include "support/core/files.h"

#include <gtest/gtest.h>

namespace dori {
namespace {

TEST(Md5, GivesThePublishedDigestsAndPadsAroundTheBlockEnd)
{
    const std::pair<std::string, const char16_t*> cases[] = {
        // RFC 1321, appendix A.5
        {"", u"d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", u"900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", u"f96b697d7cb7938d525a2f31aaf161d0"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         u"d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         u"57edf4a22be3c955ac49da2e2107b67a"},
        // From md5sum
        {std::string(55, 'a'), u"ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), u"3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), u"b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), u"014842d480b571495a4a0363793f7367"},
        {std::string(1000000, 'a'), u"7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& [message, digest] : cases)
        EXPECT_TRUE(SameBytes(MD5Digest(AsBytes(message)), *HexToBinary(digest))) << message.size();
}

TEST(Md5, VerifyAcceptsACountThatWrappedAtFourGigabytes)
{
    md5_context wrapped;
    MD5Update(wrapped, AsBytes("tail"));
    md5_context whole = wrapped;
    whole.count += std::uint64_t{1} << 32;

    ASSERT_NE(MD5Final(whole), MD5Final(wrapped));
    EXPECT_TRUE(MD5Verify(whole, MD5Final(whole)));
    EXPECT_TRUE(MD5Verify(whole, MD5Final(wrapped)));
    EXPECT_FALSE(MD5Verify(whole, MD5Digest(AsBytes("tale"))));
    EXPECT_FALSE(MD5Verify(whole, {}));
}

TEST(Md5, TwoAtOnceGiveWhatEachGivesAlone)
{
    const std::string data = test::Noise(9000);
    const auto bytes = [&](std::size_t at, std::size_t size) {
        return AsBytes(std::string_view(data).substr(at, size));
    };
    // Parts already fed, which leave a block begun or not, and then sizes that end inside a block or on its
    // end.
    const std::size_t begun[] = {0, 1, 63, 64, 100};
    const std::size_t sizes[] = {0, 5, 64, 1000, 4099};
    for (const std::size_t first_begun : begun) {
        for (const std::size_t second_begun : begun) {
            for (const std::size_t first_size : sizes) {
                for (const std::size_t second_size : sizes) {
                    md5_context first, second, first_alone, second_alone;
                    MD5Update(first, bytes(0, first_begun));
                    MD5Update(second, bytes(200, second_begun));
                    first_alone = first;
                    second_alone = second;
                    MD5UpdateTwo(first, bytes(first_begun, first_size), second, bytes(4000, second_size));
                    MD5Update(first_alone, bytes(first_begun, first_size));
                    MD5Update(second_alone, bytes(4000, second_size));
                    ASSERT_EQ(MD5Final(first), MD5Final(first_alone))
                        << first_begun << ' ' << first_size << ' ' << second_begun << ' ' << second_size;
                    ASSERT_EQ(MD5Final(second), MD5Final(second_alone))
                        << first_begun << ' ' << first_size << ' ' << second_begun << ' ' << second_size;
                    ASSERT_EQ(first.count, first_begun + first_size);
                }
            }
        }
    }
}

TEST(Crc32, GivesThePublishedValues)
{
    EXPECT_EQ(Crc32({}), 0u);
    EXPECT_EQ(Crc32(AsBytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(AsBytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

TEST(Checksums, DoNotDependOnHowTheInputIsCut)
{
    const std::string data = test::Noise(1000);
    for (std::size_t piece_size = 1; piece_size <= 130; ++piece_size) {
        md5_context md5;
        std::uint32_t crc = 0xFFFFFFFF;
        for (std::size_t at = 0; at < data.size(); at += piece_size) {
            const ByteView piece = AsBytes(std::string_view(data).substr(at, piece_size));
            MD5Update(md5, piece);
            crc = Crc32Update(crc, piece);
        }
        EXPECT_EQ(MD5Final(md5), MD5Digest(AsBytes(data))) << piece_size;
        EXPECT_EQ(~crc, Crc32(AsBytes(data))) << piece_size;
    }
}

} // namespace
} // namespace dori
