#include "base/system.h"

#include "base/drives.h"
#include "base/file_fixture.h"
#include "base/number_text.h"
#include "platform/file_io.h"
#include "platform/mounts.h"
#include "platform/number_format.h"
#include "platform/time_format.h"
#include "support/core/environment.h"
#include "support/core/process.h"

#include <climits>

namespace dori {
namespace {

using System = FileFixture;

TEST_F(System, OpenUrlHandsTheEscapedAddressToTheDesktopAsOneArgument)
{
    const test::ScopedVariable search("PATH", dir.path());
    EXPECT_FALSE(OpenUrl(u"https://example.org/"));

    test::WriteFile(dir / "xdg-open", "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.seen\"\n");
    ASSERT_TRUE(platform::SetMode(dir / "xdg-open", 0700));
    ASSERT_TRUE(OpenUrl(u"https://example.org/a b%20?q=\"`é`\"&{x};$(y)"));
    ASSERT_TRUE(test::Eventually([&] { return tree()["xdg-open.seen"].ends_with(']'); }));
    EXPECT_EQ(tree()["xdg-open.seen"], "[https://example.org/a%20b%2520?q=%22%60é%60%22&%7Bx%7D;$(y)]");
}

TEST_F(System, OnlyAnOpenerThatDidNotFailHasOpenedTheDocument)
{
    // An opener that is still busy after a while is running the program that it found.
    const std::pair<const char*, std::optional<ErrorCode>> cases[] = {
        {"exit 0", std::nullopt},
        {"exec sleep 10", std::nullopt},
        {"exit 2", ErrorCode::FileNotFound},
        {"exit 3", ErrorCode::NoProgramForType},
        {"exit 4", ErrorCode::OpenFailed},
        {"kill -9 $$", ErrorCode::OpenFailed},
    };
    const test::ScopedVariable search("PATH", dir.path() + ":/usr/bin:/bin");
    for (const auto& [script, failure] : cases) {
        test::WriteFile(dir / "xdg-open", std::string("#!/bin/sh\n") + script + "\n");
        ASSERT_TRUE(platform::SetMode(dir / "xdg-open", 0700));
        try {
            OpenDocumentOrThrow(u"/x", u"Opening : ");
            EXPECT_FALSE(failure) << script;
        } catch (const win_error& error) {
            EXPECT_EQ(error.code(), failure) << script;
            EXPECT_TRUE(error.message().starts_with(u"Opening : \n")) << script;
        }
        // The same verdict for a caller that must not wait for it.
        DesktopOpening opening(u"/x", u"Opening : ");
        const auto asked = std::chrono::steady_clock::now();
        const bool at_once = opening.Decided();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100)) << script;
        EXPECT_FALSE(at_once && script == std::string("exec sleep 10")) << "a busy opener is not waited for";
        EXPECT_TRUE(test::Eventually([&] { return opening.Decided(); })) << script;
        EXPECT_EQ(opening.failure() ? std::optional(opening.failure()->code()) : std::nullopt, failure)
            << script;
        if (opening.failure()) {
            EXPECT_TRUE(opening.failure()->message().starts_with(u"Opening : \n")) << script;
        }
    }
}

TEST_F(System, DriveKindsFollowTheMountButTheSystemsOwnDisksAreAlwaysFixed)
{
    const std::pair<platform::Mount, int> cases[] = {
        {{.point = "/", .removable = true, .usb = true}, 2},
        {{.point = "/m", .usb = true}, 3},
        {{.point = "/m", .removable = true, .usb = true}, 4},
        {{.point = "/m", .removable = true}, 5},
        {{.point = "/m", .kind = platform::MountKind::Optical, .removable = true, .usb = true}, 6},
        {{.point = "/m", .kind = platform::MountKind::Network}, 7},
    };
    for (const auto& [mount, kind] : cases)
        EXPECT_EQ(GetDriveKind(mount), DRIVE_KIND{kind});
    // A system that runs from a USB disk keeps its other file systems there too, such as the home folders.
    const std::vector<std::string> system{"sdb"};
    const std::pair<platform::Mount, int> beside_the_system[] = {
        {{.point = "/home", .usb = true, .hardware = {"sdb"}}, 2},
        {{.point = "/m", .removable = true, .usb = true, .hardware = {"sdc"}}, 4},
        {{.point = "/m", .usb = true, .hardware = {"sdc", "sdb"}}, 2},
        {{.point = "/m", .usb = true}, 3},
    };
    for (const auto& [mount, kind] : beside_the_system)
        EXPECT_EQ(GetDriveKind(mount, system), DRIVE_KIND{kind});
    EXPECT_EQ(GetMountPoint(u"/proc/self"), u"/proc/");
}

TEST(NumberText, SizesChangeTheirFormAtEachThreshold)
{
    constexpr std::uint64_t kMega = 1 << 20;
    constexpr std::uint64_t kGiga = 1 << 30;
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 kb"},
        {1, "1 kb"},
        {2047, "1 kb"},
        {kMega - 1, "1023 kb"},
        {kMega * 3 / 2, "1.5 Mb"},
        {10 * kMega, "10 Mb"},
        {kGiga * 3 / 2, "1.50 Gb"},
        {10 * kGiga, "10.0 Gb"},
        {100 * kGiga, "100 Gb"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SizeToText(bytes), text);
}

TEST(NumberText, DigitsAreGroupedAsTheLocaleSays)
{
    EXPECT_EQ(FormatNumber(999, {",", "\3"}), u"999");
    EXPECT_EQ(FormatNumber(1234567, {"\u202F", "\3"}), u"1\u202F234\u202F567");
    EXPECT_EQ(FormatNumber(1234567, {",", "\3\2"}), u"12,34,567");
    EXPECT_EQ(FormatNumber(1234567, {",", {3, CHAR_MAX}}), u"1234,567");
    EXPECT_EQ(FormatNumber(1234567, {}), u"1234567");
}

TEST(NumberText, TimesShowTheShortDateAndNoSeconds)
{
    const std::pair<std::string, std::string> formats[] = {
        {"%H:%M:%S", "%H:%M"},       {"%T", "%H:%M"},
        {"%r", "%I:%M %p"},          {"%H.%M.%S", "%H.%M"},
        {"%OH:%OM:%OS", "%OH:%OM"},  {"%H\u6642%M\u5206%S\u79d2", "%H\u6642%M\u5206"},
        {"%p %I:%M:%S", "%p %I:%M"}, {"%H:%M", "%H:%M"},
    };
    for (const auto& [time, shown] : formats)
        EXPECT_EQ(platform::WithoutSeconds(time, "%I:%M:%S %p"), shown) << time;
    // A locale whose twelve-hour form is spelt in terms of itself still ends.
    EXPECT_EQ(platform::WithoutSeconds("%r", "%r"), "%I:%M %p");

    const test::ScopedVariable zone("TZ", "UTC");
    tzset();
    constexpr std::int64_t kDecember29 = 1830069727; // 2027-12-29 08:42:07 UTC
    EXPECT_EQ(LocalTimeText(kDecember29, {.date = "%d.%m.%Y", .time = "%T", .twelve_hour = {}}),
              u"29.12.2027 08:42");
    EXPECT_EQ(LocalTimeText(kDecember29, {.date = "%m/%d/%y", .time = "%r", .twelve_hour = "%I:%M:%S %p"}),
              u"12/29/27 08:42 AM");
}

TEST(NumberText, VersionsDropTheirTrailingZeros)
{
    EXPECT_EQ(FormatVersion({7, 0, 0, 0}), u"7.0");
    EXPECT_EQ(FormatVersion({7, 1, 3, 0}), u"7.1.3");
    EXPECT_EQ(FormatVersion({7, 1, 3, 2}), u"7.1.3b");
}

} // namespace
} // namespace dori
