// One user, logged in on two displays at once.

#include "base/mutex.h"
#include "e2e/desktop/desktop.h"
#include "suite/options.h"
#include "ui/single_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velkarn {
namespace {

using test::Eventually;

bool IsResident(const test::Desktop& desktop, const char* lock)
{
    setenv("DISPLAY", desktop.display().c_str(), 1);
    return dori::mutex(xstring::from_native(SessionName(lock))).is_held();
}

TEST(TwoSessions, EachDisplayHasABrowserAndAPerchelOfItsOwn)
{
    SetBooleanOption(BooleanOption::TipOfTheDay, false);
    test::Desktop one;
    test::Desktop two;
    one.Start("VelkarnBrowser");
    ASSERT_TRUE(Eventually([&] { return one.HasWindow("Velkarn Browser"); }));
    test::Process& second = two.Start("VelkarnBrowser");
    EXPECT_TRUE(Eventually([&] { return two.HasWindow("Velkarn Browser"); }));
    EXPECT_TRUE(second.running());

    constexpr const char* kPerchelLock = "Velkarn: Tray Utility Active";
    one.StartTray();
    two.StartTray();
    test::Process& perchel_one = one.Start("Perchel");
    test::Process& perchel_two = two.Start("Perchel");
    ASSERT_TRUE(Eventually([&] { return IsResident(one, kPerchelLock) && IsResident(two, kPerchelLock); }));
    // The request is in every listener's queue once the command has ended.
    EXPECT_EQ(one.Start("Perchel", {"/exit"}).wait().exit_code, 0);
    EXPECT_EQ(perchel_one.wait().exit_code, 0);
    EXPECT_TRUE(perchel_two.running());
    EXPECT_EQ(two.Start("Perchel", {"/exit"}).wait().exit_code, 0);
    EXPECT_EQ(perchel_two.wait().exit_code, 0);
}

} // namespace
} // namespace velkarn
