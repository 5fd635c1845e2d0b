#include "base/byte_io.h"
#include "base/error.h"

#include <gtest/gtest.h>

namespace dori {
namespace {

TEST(ByteIo, WritesAndReadsTheStoredLayout)
{
    const Guid id(0x11056249, 0x400A, 0x4461, 0xBD5E, 0xFE06113A1001);
    ByteWriter writer;
    writer.u16(0x0102).u32_be(3).guid(id).utf16(u"é");
    EXPECT_EQ(ToBytes(writer.view()),
              (Bytes{2,    1,    0,    0,    0,    3,    0x49, 0x62, 0x05, 0x11, 0x0A, 0x40,
                     0x61, 0x44, 0xBD, 0x5E, 0xFE, 0x06, 0x11, 0x3A, 0x10, 0x01, 0xE9, 0}));

    ByteReader reader(writer.view());
    EXPECT_EQ(reader.u16(), 0x0102);
    EXPECT_EQ(reader.u32_be(), 3u);
    EXPECT_EQ(reader.guid().text(), u"{11056249-400A-4461-BD5E-FE06113A1001}");
    EXPECT_EQ(reader.utf16(1), u"é");
    EXPECT_TRUE(reader.at_end());
}

TEST(ByteIo, NoCountReachesPastTheEnd)
{
    const Bytes bytes(3);
    ByteReader reader(bytes);
    reader.skip(1);
    EXPECT_THROW(reader.u32(), app_error);
    EXPECT_THROW(reader.bytes(UINT64_MAX), app_error);
    EXPECT_THROW(reader.utf16(std::uint64_t{1} << 63), app_error);
    EXPECT_THROW(ByteReader(bytes, [] { throw user_abort(); }).section(1).u16(), user_abort);
}

} // namespace
} // namespace dori
