#include "base/file_system.h"
#include "base/xfile.h"
#include "shred/handler_file.h"
#include "shred/list_file.h"
#include "shred/shredder.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

#include <thread>
#include <unistd.h>

namespace velkarn {
namespace {

using namespace shredding_queue;
using testing::IsEmpty;

std::vector<std::string> Quiet()
{
    return {test::ProgramPath("Shredder"), "/quiet"};
}

TEST(ShredderProgram, FinishesTheWorkOfTwoProgramsAfterBeingKilled)
{
    const test::TempDir dir;
    test::WriteFile(dir / "large", std::string(32 << 20, 'x'));
    for (int i = 0; i < 60; ++i)
        test::WriteFile(dir / ("tree" + std::to_string(i % 2) + "/sub" + std::to_string(i % 5) + "/file" +
                               std::to_string(i)),
                        "contents");

    const xfile large(xstring::from_native(dir / "large"), Access::Attributes, Disposition::OpenExisting,
                      Share::ReadWrite);
    const Timestamp written = large.status().modified;
    AsyncShredder().Enqueue(large.get_name(), kMaxPasses);
    test::Process first(Quiet());
    {
        const std::jthread one([&] { AsyncShredder().Enqueue(xstring::from_native(dir / "tree0")); });
        const std::jthread two([&] { AsyncShredder().Enqueue(xstring::from_native(dir / "tree1")); });
        ASSERT_TRUE(test::Eventually([&] { return large.status().modified != written; }));
        first.signal(SIGKILL);
    }

    test::Process second(Quiet());
    test::Process third(Quiet());
    EXPECT_EQ(second.wait().exit_code, 0) << second.output();
    EXPECT_EQ(third.wait().exit_code, 0) << third.output();
    EXPECT_THAT(test::Snapshot(dir.path()), IsEmpty());
    for (const auto& [name, contents] : test::Snapshot(GetShredderQueueDir().native()))
        EXPECT_EQ(contents, "") << name;
}

TEST(ShredderProgram, IsStartedForARelativePathAndWaitsWhilePaused)
{
    const test::TempDir dir;
    test::WriteFile(dir / "notes.txt", "secret");
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    {
        dori::mutex pauser(kPauserMutex);
        const std::scoped_lock paused(pauser);
        AsyncShredder().Shred(u"notes.txt");
        ASSERT_EQ(chdir("/"), 0);
        ASSERT_TRUE(test::Eventually([] { return dori::mutex(kConsumerMutex).is_held(); }));
        EXPECT_THAT(test::Snapshot(dir.path()),
                    testing::ElementsAre(testing::Pair(testing::MatchesRegex(".{5}\\.shr"), "secret")));
    }
    EXPECT_TRUE(test::Eventually([] { return !dori::mutex(kConsumerMutex).is_held(); }));
    EXPECT_THAT(test::Snapshot(dir.path()), IsEmpty());
}

TEST(ShredderProgram, WorksOffTheQueuesWhenTheDisplayIsOutOfReach)
{
    const test::TempDir dir;
    test::WriteFile(dir / "file", "secret");
    AsyncShredder().Enqueue(xstring::from_native(dir / "file"));
    EXPECT_EQ(test::RunCommand(Quiet(), {.environment = {"QT_QPA_PLATFORM", "DISPLAY=:4711"}}).exit_code, 0);
    EXPECT_THAT(test::Snapshot(dir.path()), IsEmpty());
}

TEST(ShredderProgram, DestroysNoListedItemWithNobodyToAsk)
{
    const test::TempDir dir;
    test::WriteFile(dir / "file", "kept");
    const xstring list = WriteListFile(u"Shred", {xstring::from_native(dir / "file")});
    const test::Outcome outcome = test::RunCommand({test::ProgramPath("Shredder"), "/list", list.native()},
                                                   {.environment = {"QT_QPA_PLATFORM"}});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(test::ReadFile(dir / "file"), "kept");
}

} // namespace
} // namespace velkarn
