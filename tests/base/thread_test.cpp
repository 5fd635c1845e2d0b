#include "base/error.h"
#include "base/thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <thread>

namespace dori {
namespace {

TEST(Thread, StartsOnceWhileRunningAndAgainAfterwards)
{
    xevent release(false);
    std::atomic<int> runs = 0;
    function_thread worker([&](thread&) {
        ++runs;
        release.wait();
    });
    EXPECT_TRUE(worker.wait(0));
    worker.start();
    worker.start();
    EXPECT_FALSE(worker.wait(1));
    EXPECT_TRUE(worker.running());

    release.set();
    for (int expected = 1; expected <= 50; ++expected) {
        worker.wait();
        ASSERT_FALSE(worker.running());
        ASSERT_EQ(runs, expected);
        worker.start();
    }
}

TEST(Thread, DestructionStopsAndJoins)
{
    bool finished = false;
    {
        function_thread worker([&](thread& self) {
            while (!self.stop_requested())
                std::this_thread::yield();
            finished = true;
        });
        worker.start();
    }
    EXPECT_TRUE(finished);
}

TEST(Thread, AnEscapedErrorReachesTheOwner)
{
    function_thread worker([](thread&) { throw user_abort(); });
    worker.start();
    worker.wait();
    EXPECT_THROW(worker.rethrow_error(), user_abort);
}

TEST(Thread, LowPriorityAffectsTheWorkerAlone)
{
    const int own = getpriority(PRIO_PROCESS, 0);
    int workers = 0;
    function_thread worker([&](thread&) { workers = getpriority(PRIO_PROCESS, 0); }, true);
    worker.start();
    worker.wait();
    EXPECT_EQ(workers, 19);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own);
}

TEST(Event, OnlyAnAutoResetEventIsUsedUpByAWait)
{
    for (const bool auto_reset : {true, false}) {
        xevent event(auto_reset);
        EXPECT_FALSE(event.wait(0));
        event.set();
        EXPECT_TRUE(event.wait(0));
        EXPECT_EQ(event.wait(0), !auto_reset);
        event.reset();
        EXPECT_FALSE(event.wait(0));
    }
}

} // namespace
} // namespace dori
