#include "base/xbuffer.h"
#include "base/xdatablock.h"
#include "base/xstream.h"
#include "support/core/files.h"

#include <gtest/gtest.h>

namespace dori {
namespace {

using Origin = memory_stream::Origin;

std::string Read(auto& source, std::size_t count)
{
    Bytes bytes(count);
    bytes.resize(source.read(bytes));
    return std::string(AsChars(bytes));
}

TEST(DataBlock, CopiesShareUntilOneIsAssigned)
{
    xdatablock first(AsBytes("abc"));
    const xdatablock second = first;
    first.data()[0] = 'x';
    EXPECT_EQ(AsChars(second), "xbc");

    first.assign(ByteView(first).first(2));
    EXPECT_EQ(AsChars(second), "xbc");
    EXPECT_NE(first, second);
    EXPECT_EQ(first, xdatablock("xb", 2));
    EXPECT_EQ(xdatablock(nullptr, 5), xdatablock());
}

TEST(ByteQueue, ReadsAcrossPiecesAndFlattensWhatIsUnread)
{
    xbuffer buffer;
    for (const char* piece : {"abc", "", "defgh", "ij"})
        buffer.write(AsBytes(piece));
    EXPECT_EQ(Read(buffer, 4), "abcd");
    EXPECT_EQ(AsChars(buffer.flatten()), "efghij");
    EXPECT_EQ(Read(buffer, 1), "e");
    EXPECT_EQ(AsChars(buffer.flatten()), "fghij");
    EXPECT_EQ(buffer.size(), 5u);
    EXPECT_EQ(Read(buffer, 100), "fghij");
    EXPECT_EQ(Read(buffer, 1), "");
}

// A large block of secrets lies elsewhere than a small one, and each must go back where it came from.
TEST(SecretBytes, KeepTheirBytesAsTheyGrowPastTheSizeOfHugePagesAndShrinkBack)
{
    SecretBytes bytes;
    for (std::size_t size = 1000; size < (40 << 20); size *= 3) {
        SCOPED_TRACE(size);
        const std::size_t before = bytes.size();
        bytes.resize(size);
        for (std::size_t at = (before + 4092) / 4093 * 4093; at < size; at += 4093)
            bytes[at] = static_cast<std::uint8_t>(at % 251);
        for (std::size_t at = 0; at < size; at += 4093)
            ASSERT_EQ(bytes[at], at % 251);
    }
    bytes.resize(1000);
    bytes.shrink_to_fit();
    for (std::size_t at = 0; at < bytes.size(); at += 4093)
        EXPECT_EQ(bytes[at], at % 251);
    EXPECT_EQ(SecretBytes(bytes), bytes);
}

TEST(MemoryStreams, SimpleStreamStopsAtBothEnds)
{
    xsimplestream stream(ToSecretBytes(AsBytes("0123456789")));
    EXPECT_EQ(stream.seek(-3, Origin::End), 7u);
    EXPECT_EQ(Read(stream, 10), "789");
    EXPECT_EQ(stream.seek(5, Origin::Current), 15u);
    EXPECT_EQ(Read(stream, 1), "");
    EXPECT_EQ(stream.size(), 10u);
    EXPECT_EQ(stream.seek(INT64_MIN, Origin::Current), 0u);
}

TEST(MemoryStreams, GrowingStreamCrossesChunksAndForgetsWhatWasCutOff)
{
    const std::string data = test::Noise(200000);
    xstream stream;
    stream.write(AsBytes(data).first(65536));
    stream.write(AsBytes(data).subspan(65536));

    stream.seek(5);
    EXPECT_TRUE(Read(stream, data.size()) == data.substr(5));

    stream.set_size(10);
    EXPECT_EQ(stream.position(), 10u);
    stream.seek(70000);
    stream.seek(0);
    EXPECT_TRUE(Read(stream, data.size()) == data.substr(0, 10) + std::string(69990, '\0'));
}

} // namespace
} // namespace dori
