#include "fixture.h"

#include "base/path.h"
#include "components/storage_agent.h"
#include "platform/io_faults.h"
#include "suite/options.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace velkarn {
namespace {

using platform::FaultEffect;
using platform::Io;
using platform::IoFault;

/// Where the damage falls, counted back from the end of the file. The last byte is damaged as soon as the
/// add has returned, before the writer has read back the short piece that holds it; the deeper one when
/// verification reads the file, after the writer has read back all.
constexpr std::uint64_t kNoDamage = 0;
constexpr std::uint64_t kLastByte = 1;
constexpr std::uint64_t kReadBackByte = 6'000'000;

/// A new file has no name of its own before its commit, only one of ours beside where it goes.
std::string Written(const std::string& path)
{
    if (access(path.c_str(), F_OK) == 0)
        return path;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".velkarn-"))
            return entry.path().string();
    return path;
}

void Damage(const std::string& named, std::uint64_t back)
{
    const std::string path = Written(named);
    const int file = open(path.c_str(), O_RDWR);
    ASSERT_GE(file, 0) << path;
    const off_t offset = lseek(file, 0, SEEK_END) - static_cast<off_t>(back);
    char byte = 0;
    ASSERT_EQ(pread(file, &byte, 1, offset), 1);
    byte ^= 0x10;
    ASSERT_EQ(pwrite(file, &byte, 1, offset), 1);
    close(file);
}

class VerifiedClose : public StorageTest {
protected:
    /// The file that the open storage writes into: the container, or the sibling that is to replace it.
    std::string Written() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.is_regular_file() && entry.path().filename().string().starts_with(".velkarn-"))
                return entry.path();
        return box;
    }

    const std::string large = Noise(8'000'000);
    const Tree old_tree{{"old", "old"}};
};

TEST_F(VerifiedClose, FindsDamageToTheNewDataAreaMadeBeforeOrAfterItWasReadBack)
{
    enum class Opening { New, Update, Replace };
    const auto open = [&](Opening opening) {
        if (opening == Opening::Update)
            return Reopen(box, OpenMode::Update);
        return CreateStorage(Path(box), StorageKind::Container, PasswordKey(),
                             opening == Opening::Replace ? IfExists::Replace : IfExists::Fail,
                             QuickAlgorithms());
    };
    // A write error rewinds the segment after part of it has been written, and perhaps read back; the bytes
    // that then take its place differ.
    const auto rewound = [&](const StorageAgentPtr& storage) {
        const IoFault full(Io::Write, 3, FaultEffect::FailFromThenOn, ENOSPC);
        EXPECT_THROW(storage->GetRoot().RunAdd({Path(Source("lost", Noise(5'000'000, 2)))}, {}), win_error);
    };
    const struct {
        const char* name;
        Opening opening;
        bool rewind;
    } cases[] = {{"a new container", Opening::New, false},
                 {"an update", Opening::Update, false},
                 {"a replacement", Opening::Replace, false},
                 {"a new container after a rewind", Opening::New, true},
                 {"an update after a rewind", Opening::Update, true}};

    for (const auto& scenario : cases) {
        for (const std::uint64_t damage : {kNoDamage, kLastByte, kReadBackByte}) {
            SCOPED_TRACE(testing::Message() << scenario.name << ", damage " << damage);
            std::filesystem::remove_all(dir.path());
            std::filesystem::create_directories(in);
            Store(box, {Source("old", "old")});
            if (scenario.opening == Opening::New)
                unlink(box.c_str());

            const StorageAgentPtr storage = open(scenario.opening);
            if (scenario.rewind)
                rewound(storage);
            storage->GetRoot().RunAdd({Path(Source("large", large))}, {});
            if (damage == kLastByte)
                Damage(Written(), damage);
            const std::thread::id caller = std::this_thread::get_id();
            bool verifying = false;
            const platform::IoHook hook([&](Io call) {
                if (call == Io::Read && std::this_thread::get_id() == caller &&
                    !std::exchange(verifying, true) && damage == kReadBackByte)
                    Damage(Written(), damage);
                return 0;
            });

            if (damage == kNoDamage) {
                EXPECT_NO_THROW(storage->CloseVerified({}));
                Tree expected{{"large", Snapshot(in).at("large")}};
                if (scenario.opening == Opening::Update)
                    expected.insert(old_tree.begin(), old_tree.end());
                EXPECT_EQ(StoredTree(box), expected);
                VerifyStorageFile(Path(box));
                continue;
            }
            EXPECT_THAT([&] { storage->CloseVerified({}); }, FailsWith("ERR.DATA_AREA_CORRUPTED"));
            if (scenario.opening == Opening::Replace)
                EXPECT_EQ(StoredTree(box), old_tree);
            else
                EXPECT_THAT([&] { VerifyStorageFile(Path(box)); }, FailsWith("ERR.DATA_AREA_CORRUPTED"));
        }
    }
}

TEST_F(VerifiedClose, AFailedReadAtAnyCallOfTheAddNeitherPassesDamageNorFailsASoundFile)
{
    const std::string small = Source("small", "small");
    const std::string source = Source("large", large);
    for (const std::uint64_t damage : {kNoDamage, kReadBackByte}) {
        bool fired = true;
        for (std::uint64_t nth = 1; fired && !HasFailure(); ++nth) {
            SCOPED_TRACE(testing::Message() << "read " << nth << ", damage " << damage);
            unlink(box.c_str());
            const StorageAgentPtr storage = NewStorage(box);
            AddReport report;
            {
                const IoFault fault(Io::Read, nth);
                report = storage->GetRoot().RunAdd({Path(small), Path(source)}, {.error = GoOn});
                fired = fault.fired();
            }
            Tree expected = Snapshot(in);
            for (const xstring& failed : report.failed)
                expected.erase(GetFileName(failed).native());
            if (damage != kNoDamage && expected.contains("large")) {
                Damage(box, damage);
                EXPECT_THAT([&] { storage->CloseVerified({}); }, FailsWith("ERR.DATA_AREA_CORRUPTED"));
            } else if (damage == kNoDamage) {
                storage->CloseVerified({});
                EXPECT_EQ(StoredTree(box), expected);
            }
        }
    }
}

TEST_F(VerifiedClose, MovesTheBarOnTheCallersThreadAndHeedsACancelAtAnyStage)
{
    constexpr std::size_t kNever = SIZE_MAX;
    const struct {
        const char* name;
        bool update;           ///< An older segment is read in full before the new one is compared.
        std::size_t cancel_at; ///< The answer of this callback is no.
    } cases[] = {{"a new container", false, kNever},
                 {"a new container, cancelled at once", false, 0},
                 {"a new container, cancelled while comparing", false, 1},
                 {"an update", true, kNever},
                 {"an update, cancelled at once", true, 0}};
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(in);
        StorageAgentPtr storage;
        if (scenario.update) {
            Store(box, {Source("old", Noise(3'000'000, 3))});
            storage = Reopen(box, OpenMode::Update);
        } else {
            storage = NewStorage(box);
        }
        storage->GetRoot().RunAdd({Path(Source("large", large))}, {});

        const std::thread::id caller = std::this_thread::get_id();
        std::vector<int> stages;
        const auto close = [&] {
            storage->CloseVerified([&](const xstring&, int stage, int) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                stages.push_back(stage);
                return stages.size() <= scenario.cancel_at;
            });
        };
        if (scenario.cancel_at != kNever) {
            EXPECT_THROW(close(), user_abort);
            EXPECT_EQ(stages.size(), scenario.cancel_at + 1);
            EXPECT_LT(stages.back(), kProgressDone);
            continue;
        }
        close();
        EXPECT_GT(stages.size(), 2U);
        EXPECT_TRUE(std::ranges::is_sorted(stages));
        EXPECT_EQ(stages.front(), 0);
        EXPECT_EQ(stages.back(), kProgressDone);
    }
}

TEST_F(VerifiedClose, WithVerificationTurnedOffNothingIsReadBackAndAVerifiedCloseReadsItAll)
{
    const std::string source = Source("large", large);
    const auto reads_while_adding = [&] {
        unlink(box.c_str());
        const StorageAgentPtr storage = NewStorage(box);
        // Counted until the close's own first read: by then the area's reader, which may lag behind the
        // writer on a busy machine, has read all that it reads.
        std::atomic<int> reads = 0;
        std::atomic<bool> closing = false, verifying = false;
        const std::thread::id caller = std::this_thread::get_id();
        const platform::IoHook hook([&](Io call) {
            if (call == Io::Read && closing && std::this_thread::get_id() == caller)
                verifying = true;
            reads += call == Io::Read && !verifying;
            return 0;
        });
        storage->GetRoot().RunAdd({Path(source)}, {});
        Damage(box, kReadBackByte);
        closing = true;
        EXPECT_THAT([&] { storage->CloseVerified({}); }, FailsWith("ERR.DATA_AREA_CORRUPTED"));
        return reads.load();
    };
    const int reading_back = reads_while_adding();
    SetBooleanOption(BooleanOption::VerifyAfterEncryption, false);
    const int not_reading_back = reads_while_adding();
    SetBooleanOption(BooleanOption::VerifyAfterEncryption, true);
    EXPECT_GT(reading_back, not_reading_back);
}

TEST_F(VerifiedClose, ANewFileIsComparedWithWhatWasReadBackRatherThanHashedAgain)
{
    const StorageAgentPtr storage = NewStorage(box);
    storage->GetRoot().RunAdd({Path(Source("large", large))}, {});
    // Counted from the caller's first read: before it, the thread that reads the area back as it is written
    // may still be catching up, as far behind as the machine is busy.
    const auto reads_of = [](const std::function<void()>& work) {
        std::atomic<int> reads = 0;
        std::atomic<bool> verifying = false;
        const std::thread::id caller = std::this_thread::get_id();
        const platform::IoHook hook([&](Io call) {
            if (call == Io::Read && std::this_thread::get_id() == caller)
                verifying = true;
            reads += call == Io::Read && verifying;
            return 0;
        });
        work();
        return reads.load();
    };
    // Hashing again reads the area in smaller blocks than comparing it does.
    const int closing = reads_of([&] { storage->CloseVerified({}); });
    const int hashing = reads_of([&] { VerifyStorageFile(Path(box)); });
    EXPECT_LT(closing * 3, hashing * 2);
}

TEST_F(VerifiedClose, AReadThatFailsOnAnyThreadOfTheComparisonFailsTheClose)
{
    // Enough chunks for every thread that compares to have some.
    const std::string source = Source("larger", Noise(48'000'000, 5));
    bool fired = true;
    // Once the caller's thread has begun to verify, the writer has read back all, and the other threads
    // that read are those that compare. The first read of the n-th of them fails, for each of them.
    for (std::size_t nth = 1; fired && !HasFailure(); ++nth) {
        SCOPED_TRACE(testing::Message() << "thread " << nth);
        unlink(box.c_str());
        const StorageAgentPtr storage = NewStorage(box);
        storage->GetRoot().RunAdd({Path(source)}, {});
        const std::thread::id caller = std::this_thread::get_id();
        bool verifying = false;
        std::vector<std::thread::id> readers;
        fired = false;
        const platform::IoHook hook([&](Io call) {
            const std::thread::id reader = std::this_thread::get_id();
            if (call == Io::Read && reader == caller)
                verifying = true;
            if (call != Io::Read || !verifying || reader == caller ||
                std::ranges::find(readers, reader) != readers.end())
                return 0;
            readers.push_back(reader);
            if (readers.size() != nth)
                return 0;
            fired = true;
            return EIO;
        });
        try {
            storage->CloseVerified({});
            EXPECT_FALSE(fired) << "a failed read passed as a sound file";
        } catch (const generic_error&) {
            EXPECT_TRUE(fired);
        }
        ASSERT_LT(nth, 64U);
    }
}

} // namespace
} // namespace velkarn
