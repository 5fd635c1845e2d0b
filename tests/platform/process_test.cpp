#include "platform/process.h"

#include "support/core/forked.h"
#include "support/core/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>

namespace platform {
namespace {

TEST(Child, GetsItsArgumentsUntouchedAndReportsHowItEnded)
{
    const test::TempDir dir;
    const std::string shell = *FindProgram("sh");
    auto child =
        Child::spawn(shell, {"-c", R"(printf '[%s]' "$@" > out; exit 7)", "sh", "a \"b\"; $(c)", "", "\xFF*"},
                     {.folder = dir.path()});
    EXPECT_EQ(child->wait(), 7);
    EXPECT_EQ(test::ReadFile(dir / "out"), "[a \"b\"; $(c)][][\xFF*]");

    auto sleeper = Child::spawn(*FindProgram("sleep"), {"600"});
    EXPECT_EQ(sleeper->wait(5), std::nullopt);
    kill(sleeper->pid(), SIGTERM);
    EXPECT_EQ(sleeper->wait(), 128 + SIGTERM);

    EXPECT_EQ(Child::spawn(dir / "missing", {}).error(), ENOENT);
    EXPECT_EQ(SpawnDetached(dir / "out", {}).error(), EACCES);
}

TEST(Child, ADetachedOneLeadsItsOwnSessionWithItsOwnStreamsAndLeavesNoZombie)
{
    const test::TempDir dir;
    // Ours would keep a pipe that we write to open until it ends.
    ASSERT_TRUE(SpawnDetached(*FindProgram("sh"),
                              {"-c", "s=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$s\" > streams; echo "
                                     "$$ > new; mv new pid; exec sleep 600"},
                              {.folder = dir.path()}));
    ASSERT_TRUE(test::Eventually([&] { return test::Exists(dir / "pid"); }));
    const int pid = std::stoi(test::ReadFile(dir / "pid"));
    EXPECT_EQ(getsid(pid), pid);
    EXPECT_EQ(test::ReadFile(dir / "streams"), "/dev/null\n/dev/null\n");
    kill(pid, SIGKILL);
    EXPECT_TRUE(test::Eventually([&] { return kill(pid, 0) != 0; }));
}

TEST(Process, ATerminationSignalBecomesInput)
{
    test::Forked watcher([] {
        const int descriptor = *WatchTerminationSignals();
        const bool quiet_before = !WaitReadable({descriptor}, 0);
        raise(SIGHUP);
        return quiet_before && WaitReadable({descriptor}, 0) ? 0 : 1;
    });
    EXPECT_EQ(watcher.wait(), 0);
}

TEST(Process, TheDescriptorLimitRisesAsFarAsItMayAndNeverFalls)
{
    test::Forked child([] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        const rlim_t hard = limit.rlim_max;
        // A low soft limit rises, to the hard one where that is lower than the bound.
        limit.rlim_cur = 256;
        limit.rlim_max = std::min<rlim_t>(hard, 2000);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 2;
        RaiseDescriptorLimit();
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur != limit.rlim_max)
            return 1;
        // Many folders open at once, as a walk of a deep tree keeps them.
        for (int count = 0; count < 1500 && limit.rlim_max >= 2000; ++count) {
            if (open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC) < 0)
                return 3;
        }
        return 0;
    });
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
} // namespace platform
