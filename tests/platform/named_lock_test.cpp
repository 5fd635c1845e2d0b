#include "platform/named_lock.h"

#include "platform/file_io.h"
#include "platform/runtime_folder.h"
#include "support/core/environment.h"
#include "support/core/forked.h"
#include "support/core/process.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

int TryOnAnotherThread(NamedLock& lock)
{
    int error = 0;
    std::thread([&] {
        error = lock.lock(5).error();
        if (!error)
            lock.unlock();
    }).join();
    return error;
}

TEST(NamedLock, NestsInItsThreadAndExcludesOthers)
{
    const std::string name = "a/b \xFF" + std::string(300, 'x');
    NamedLock first = *NamedLock::open(name);
    NamedLock second = *NamedLock::open(name);
    NamedLock unrelated = *NamedLock::open(name + 'y');

    ASSERT_TRUE(first.lock());
    ASSERT_TRUE(second.lock(0));
    EXPECT_EQ(TryOnAnotherThread(unrelated), 0);
    first.unlock();
    EXPECT_TRUE(first.is_held());
    EXPECT_EQ(TryOnAnotherThread(first), ETIMEDOUT);
    EXPECT_EQ(TryOnAnotherThread(second), ETIMEDOUT);
    second.unlock();
    EXPECT_EQ(TryOnAnotherThread(second), 0);

    EXPECT_TRUE(NamedLock::open(name)->lock());
    EXPECT_FALSE(first.is_held()) << "a dropped object keeps nothing";
}

TEST(NamedLock, IsFreedWhenItsHolderDies)
{
    NamedLock lock = *NamedLock::open("held");
    test::Forked holder([&] { return lock.lock() ? pause() : 1; });
    ASSERT_TRUE(test::Eventually([&] { return lock.is_held(); }));
    EXPECT_EQ(lock.lock(0).error(), ETIMEDOUT);
    holder.kill();
    EXPECT_TRUE(lock.lock(0));
}

TEST(NamedLock, AProbeNeverTurnsATakerAway)
{
    NamedLock lock = *NamedLock::open("probed");
    const std::jthread prober([&](const std::stop_token& stop) {
        while (!stop.stop_requested())
            lock.is_held();
    });
    for (int round = 0; round < 2000; ++round) {
        ASSERT_TRUE(lock.lock(0));
        lock.unlock();
    }
}

TEST(RuntimeFolder, IsPrivateAndNeverALink)
{
    const test::TempDir dir;
    test::MakeDirs(dir / "open");
    ASSERT_TRUE(MakeLink(dir / "planted", "open"));
    for (const char* name : {"new", "open"}) {
        const test::ScopedVariable folder("VELKARN_RUNTIME_DIR", dir / name);
        EXPECT_EQ(Stat(*RuntimeFolder())->mode, kPrivateFolderMode);
    }
    const test::ScopedVariable folder("VELKARN_RUNTIME_DIR", dir / "planted");
    EXPECT_EQ(RuntimeFolder().error(), EACCES);
}

} // namespace
} // namespace platform
