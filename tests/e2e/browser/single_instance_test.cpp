#include "base/mutex.h"
#include "suite/options.h"
#include "suite/startup.h"
#include "support/core/process.h"
#include "support/storage/storages.h"
#include "ui/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace test {
namespace {

bool HasOpen(const Process& process, const std::string& path)
{
    std::error_code ignored;
    const std::string descriptors = "/proc/" + std::to_string(process.pid()) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, ignored))
        if (std::filesystem::equivalent(entry.path(), path, ignored))
            return true;
    return false;
}

TEST(BrowserProgram, ASecondCopyHandsItsRelativePathToTheFirst)
{
    velkarn::StartProgram({.per_user = true});
    velkarn::SetBooleanOption(velkarn::BooleanOption::TipOfTheDay, false);
    const TempDir dir;
    WriteFile(dir / "a", "1");
    Store(dir / "test.edc", {dir / "a"});

    const std::string offscreen = "QT_QPA_PLATFORM=offscreen";
    Process first({ProgramPath("VelkarnBrowser")}, {.folder = "/", .environment = {offscreen}});
    const dori::mutex lock(velkarn::xstring::from_native(velkarn::SessionName("BROWSER_ACTIVE_MUTEX")));
    ASSERT_TRUE(Eventually([&] { return lock.is_held(); }));
    const Outcome second = RunCommand({ProgramPath("VelkarnBrowser"), "test.edc"},
                                      {.folder = dir.path(), .environment = {offscreen}});
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_TRUE(Eventually([&] { return HasOpen(first, dir / "test.edc"); }));

    // It is asking for the key now, and must still end in good order.
    first.signal(SIGTERM);
    const Outcome end = first.wait();
    EXPECT_EQ(end.exit_code, 0) << end.output;
}

} // namespace
} // namespace test
