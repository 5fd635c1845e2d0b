#include "base/format.h"

#include <gtest/gtest.h>

namespace dori {
namespace {

TEST(Format, FollowsPrintf)
{
    EXPECT_EQ(Format(u"%s|%-4s|%.2s|%c|100%%", xstring(u"é"), "ab", u"xyz", u'Ж'), u"é|ab  |xy|Ж|100%");
    EXPECT_EQ(Format(u"%d %05i %+d %u", -7, -42, 3, -1), u"-7 -0042 +3 4294967295");
    EXPECT_EQ(Format(u"%I64u %I64i", UINT64_MAX, INT64_MIN), u"18446744073709551615 -9223372036854775808");
    EXPECT_EQ(Format(u"%X %04x %#x", 0x40C, 0xAB, 255), u"40C 00ab 0xff");
    EXPECT_EQ(Format(u"%4.1f %4.2f %g %3.1f", 2.25001, 1.5, 0.5, 3), u" 2.3 1.50 0.5 3.0");
}

TEST(Format, LeavesWhatItCannotFillAsWritten)
{
    EXPECT_EQ(Format(u"%s%s%n", u"%s"), u"%s%s%n");
    EXPECT_EQ(Format(u"%s has %u %", 5), u"%s has 5 %");
    EXPECT_EQ(Format(u"%*d %u", u"text"), u"%*d %u");
    EXPECT_LT(Format(u"%99999999999u %.99999999999f", 1, 1e308).length(), 4000);
}

} // namespace
} // namespace dori
