#include "platform/huge_pages.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

// Shares of a block that does not divide into whole pages meet inside a page, which only one thread may
// touch; the thread checker tells if two do.
TEST(HugePages, ABlockOfAnySizeIsWholeAndWritable)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (const std::size_t size : {std::size_t{100}, std::size_t{24 << 20} + page,
                                   std::size_t{40 << 20} + 3 * page, std::size_t{64 << 20} + 1}) {
        SCOPED_TRACE(size);
        auto* const block = static_cast<unsigned char*>(AllocateOnHugePages(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, size);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[size - 1], 0xA5);
        std::free(block);
    }
}

} // namespace
} // namespace platform
