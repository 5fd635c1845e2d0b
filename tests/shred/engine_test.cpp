#include "platform/io_faults.h"
#include "platform/run_mark.h"
#include "shred/run_journal.h"
#include "shred/shredder.h"
#include "shred_fixture.h"
#include "support/core/forked.h"

#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace velkarn {
namespace {

using namespace shredding_queue;
using platform::Io;
using testing::IsEmpty;
using testing::SizeIs;

class Engine : public ShredFixture {};

/// For runs that are killed and the runs after them, each in a process forked from this one. This process
/// makes no mark of its own, which its children would share; they read and write the settings themselves.
class KilledRuns : public testing::Test {
protected:
    KilledRuns()
    {
        RegisterCryptoEngines();
        DeleteTree(GetShredderQueueDir());
    }

    xstring Path(std::string_view name) const { return xstring::from_native(dir_ / name); }
    void Make(const Tree& files) const
    {
        for (const auto& [name, contents] : files)
            test::WriteFile(dir_ / name, contents);
    }
    Tree Left() const { return test::Snapshot(dir_.path()); }
    void Clear() const
    {
        for (const DirEntry& entry : ListDir(Path("")))
            DeleteTree(Path("") + entry.name);
    }

    test::TempDir dir_;
};

/// Runs over the queues in memory and over those on disk.
class BothQueues : public ShredFixture, public testing::WithParamInterface<bool> {
protected:
    handler_memory memory_;
    handler_file disk_;
    handler& queues_ = GetParam() ? static_cast<handler&>(disk_) : memory_;
};
INSTANTIATE_TEST_SUITE_P(, BothQueues, testing::Bool(), [](auto& p) { return p.param ? "Disk" : "Memory"; });

TEST_F(Engine, ShreddingTogetherSparesWhatIsSavedMeanwhile)
{
    Make({{"first", "old"}, {"second", "old"}, {"folder/a", "old"}});
    bool began = false;
    Shredder shredder([&](const xstring&, double) {
        if (!std::exchange(began, true))
            Make({{"second", "new"}, {"folder/b", "new"}});
    });
    shredder.ShredTogether({Path("first"), Path("second"), Path("folder")}, 1, ShredReport::Ask);
    EXPECT_THAT(Left(), testing::ElementsAre(testing::Key("folder"), testing::Pair("folder/b", "new"),
                                             testing::Pair("second", "new")));
    EXPECT_EQ(shredder.failures(), 0u);
}

TEST_F(Engine, EachPassIsWholeAndSyncedBeforeTheNext)
{
    const struct {
        std::size_t size;
        unsigned passes;
        const char* expected; ///< Random, 0x09 or 0xF6; in lower case over the exact size.
    } cases[] = {{0, 3, ""},        {100, 1, "rR"},   {100, 3, "r9RF"},
                 {65'537, 2, "RF"}, {70'000, 1, "R"}, {200'000, 9, "9RRRRRRRF"}};
    for (const auto& [size, passes, expected] : cases) {
        Make({{"file", std::string(size, 'x')}});
        handler_memory queues;
        Enqueue(queues, "file", passes);
        const std::string path = queues.Peek(Queue::Shredding)->current_path().native();

        std::string seen;
        std::string previous;
        const platform::IoHook hook([&](Io call) {
            if (call == Io::Remove) {
                EXPECT_EQ(test::ReadFile(path), "");
            }
            if (call != Io::Sync)
                return 0;
            const std::string now = test::ReadFile(path);
            const auto all = [&](char byte) { return now.find_first_not_of(byte) == now.npos; };
            seen += all('\x09') ? '9' : all('\xF6') ? 'F' : now.size() == size ? 'r' : 'R';
            EXPECT_TRUE(seen.back() == 'r' || (now.size() > size && now.size() % 512 == 0));
            EXPECT_EQ(now.find("xxxxxxxx"), now.npos);
            EXPECT_NE(now, std::exchange(previous, now));
            return 0;
        });
        Drain(queues);
        EXPECT_EQ(seen, expected) << size << " bytes";
        EXPECT_THAT(Left(), IsEmpty());
    }
}

TEST_P(BothQueues, ObfuscationRenamesLessInACrowd)
{
    SetBooleanOption(BooleanOption::FullNameObfuscation, true);
    Make({{"tree/one", "1"}, {"tree/two", "2"}, {"tree/" + std::string(255, 'n'), "3"}});
    Enqueue(queues_, "tree");
    const platform::IoFault renames(Io::Rename, 1000);
    Drain(queues_);
    EXPECT_EQ(renames.calls(), 30u + 31 + 32 + 32);
    EXPECT_THAT(Left(), IsEmpty());
}

TEST_P(BothQueues, HeldFileAndItsFoldersComeBackAsTheyWere)
{
    Make({{"tree/sub/held", "precious"}, {"tree/sub/other", "x"}, {"tree/gone/file", "y"}});
    chmod((dir_ / "tree/sub/held").c_str(), 0440);
    chmod((dir_ / "tree/sub").c_str(), 0550);
    const xfile held = Hold("tree/sub/held");
    user_.answers = {Answer::Yes};

    Enqueue(queues_, "tree");
    EXPECT_FALSE(test::Exists(dir_ / "tree"));
    EXPECT_TRUE(Drain(queues_));

    EXPECT_EQ(Left(), (Tree{{"tree", "<folder>"}, {"tree/sub", "<folder>"}, {"tree/sub/held", "precious"}}));
    EXPECT_EQ(GetFileStatus(Path("tree/sub/held")).mode, 0440u);
    EXPECT_EQ(GetFileStatus(Path("tree/sub")).mode, 0550u);
    ASSERT_THAT(user_.questions, SizeIs(1));
    EXPECT_TRUE(user_.questions[0].contains(u"\"held\""));
    EXPECT_THAT(user_.messages, SizeIs(1));
    EXPECT_EQ(reporter_.failures(), 2u);
}

TEST_P(BothQueues, AnsweringNoRestoresEverythingThatWaits)
{
    Make({{"tree/held", "precious"}, {"tree/sub/emptied", "x"}});
    const xfile held = Hold("tree/held");
    user_.answers = {Answer::No};
    Enqueue(queues_, "tree");
    EXPECT_FALSE(Drain(queues_));
    EXPECT_EQ(Left(), (Tree{{"tree", "<folder>"},
                            {"tree/held", "precious"},
                            {"tree/sub", "<folder>"},
                            {"tree/sub/emptied", ""}}));
    EXPECT_TRUE(queues_.AllEmpty());
    EXPECT_THAT(queues_.GetList(), IsEmpty());
}

// With most one-letter names in use, a name that was given up is soon a neighbour's random one.
TEST_P(BothQueues, CancellingRestoresShortNamesThatNeighboursBorrowed)
{
    for (const char letter : std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const std::string name(1, letter);
        Make({{"tree/" + name + (letter % 2 ? "/inner" : ""), name}});
    }
    const Tree before = Left();
    Enqueue(queues_, "tree");
    EXPECT_FALSE(Drain(queues_, [](const xstring&, double) { throw user_abort(); }));
    EXPECT_EQ(Left(), before);
}

TEST_F(Engine, GivingUpNeverReplacesANewFileOfTheOldName)
{
    Make({{"report", "old"}});
    handler_memory queues;
    Enqueue(queues, "report");
    const xstring random = queues.Peek(Queue::Shredding)->current_name;
    Make({{"report", "new"}});
    ShreddingEngine(queues, reporter_).CancelQueues();
    EXPECT_EQ(Left(), (Tree{{"report", "new"}, {random.native(), "old"}}));
    ASSERT_THAT(user_.messages, SizeIs(1));
    EXPECT_TRUE(user_.messages[0].contains(random));
}

TEST_F(Engine, HardLinkedContentsGoOnlyWithTheirLastName)
{
    Make({{"kept", "shared"}, {"tree/twin1", "secret"}});
    ASSERT_EQ(link((dir_ / "kept").c_str(), (dir_ / "tree/alias").c_str()), 0);
    ASSERT_EQ(link((dir_ / "tree/twin1").c_str(), (dir_ / "tree/twin2").c_str()), 0);
    chmod((dir_ / "kept").c_str(), 0400);
    chmod((dir_ / "tree/twin1").c_str(), 0400);
    const xfile twins(Path("tree/twin1"), Access::Attributes, Disposition::OpenExisting, Share::ReadWrite);

    Shredder shredder;
    shredder.Shred(Path("tree"));
    EXPECT_EQ(Left(), (Tree{{"kept", "shared"}}));
    EXPECT_EQ(GetFileStatus(Path("kept")).mode, 0400u);
    EXPECT_EQ(twins.size(), 0u);
    EXPECT_EQ(shredder.failures(), 0u);
    ASSERT_THAT(user_.messages, SizeIs(1));
    EXPECT_TRUE(user_.messages[0].contains(u"\"alias\""));
}

TEST_F(Engine, PathsAreLiteralAndNeverLeadThroughTheirLastLink)
{
    Make({{"*", "1"}, {"target/file", "2"}});
    ASSERT_EQ(symlink("target", (dir_ / "link").c_str()), 0);
    Shredder shredder;
    shredder.Shred(Path("*"));
    shredder.Shred(Path("link//"));
    for (const xstring& refused :
         {xstring(), Path("target/."), Path("target/../"), Path("t*"), Path("missing/../target")})
        EXPECT_THROW(shredder.Enqueue(refused), generic_error) << refused;
    EXPECT_THROW(LocateShredObject(u"//"), app_error);
    EXPECT_EQ(Left(), (Tree{{"target", "<folder>"}, {"target/file", "2"}}));
}

TEST_F(Engine, FolderGoesOnlyIfItEndsUpEmpty)
{
    Make({{"a/b/file", "1"}, {"c/file", "2"}, {"c/stays", "3"}});
    Shredder shredder;
    shredder.Enqueue(Path("a/b/file"));
    shredder.Enqueue(Path("c/file"));
    for (const char* folder : {"a/b", "a", "c", "c/stays", "missing"})
        shredder.EnqueueFolderIfEmpty(Path(folder));
    shredder.Start();
    EXPECT_EQ(Left(), (Tree{{"c", "<folder>"}, {"c/stays", "3"}}));
    EXPECT_EQ(shredder.failures(), 0u);
    EXPECT_THAT(user_.messages, IsEmpty());
}

TEST_F(Engine, PassesComeFromTheSettingsAndStayWithinRange)
{
    for (const auto& [setting, asked, queued] :
         {std::tuple{4, 0u, 4u}, {4, 12u, 9u}, {0, 0u, 1u}, {-1, 0u, 1u}}) {
        SetIntegerOption(IntegerOption::ShreddingPasses, setting);
        Make({{"file", "x"}});
        AsyncShredder().Enqueue(Path("file"), asked);
        EXPECT_EQ(handler_file().GetQueue(Queue::Shredding).back().passes(), queued);
    }
}

TEST_P(BothQueues, NoFailedCallWhileQueuingLeavesAnythingUnreported)
{
    for (std::uint64_t nth = 1;; ++nth) {
        Make({{"tree/sub/file", "1"}, {"tree/other", "2"}});
        user_.messages.clear();
        bool fired = false;
        {
            const platform::IoFault fault(Io::Any, nth);
            try {
                Enqueue(queues_, "tree");
            } catch (const generic_error& error) {
                user_.messages.push_back(error.message());
            }
            fired = fault.fired();
        }
        Drain(queues_);
        const auto mentioned = [&](const xstring& name) {
            return std::ranges::any_of(user_.messages,
                                       [&](const xstring& text) { return text.contains(name); });
        };
        for (const auto& [path, contents] : Left()) {
            const std::string name = path.substr(path.rfind('/') + 1);
            const bool own_name = name == "tree" || name == "sub" || name == "file" || name == "other";
            EXPECT_TRUE(own_name ? !user_.messages.empty() : mentioned(xstring::from_native(name)))
                << path << " after call " << nth;
        }
        if (!fired)
            break;
        for (const DirEntry& entry : ListDir(Path("")))
            DeleteTree(Path("") + entry.name);
    }
    EXPECT_THAT(Left(), IsEmpty());
}

/// The folder of the tree in `dir`, whatever its name now, unless a link has taken its place.
std::optional<std::filesystem::path> FindSubFolder(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& tree : fs::directory_iterator(dir)) {
        if (tree.path().filename() == "other" || tree.is_symlink() || !tree.is_directory())
            continue;
        for (const fs::directory_entry& sub : fs::directory_iterator(tree.path()))
            if (!sub.is_symlink() && sub.is_directory())
                return sub.path();
    }
    return {};
}

/// Someone who may write into the tree swaps a folder of it for a link to one outside it: the walk's folder
/// is moved aside, and a link to "../other" takes its place.
bool SwapFolderForLink(const std::filesystem::path& dir)
{
    const std::optional<std::filesystem::path> sub = FindSubFolder(dir);
    if (!sub)
        return false;
    std::filesystem::rename(*sub, dir / "away");
    std::filesystem::create_directory_symlink("../other", *sub);
    return true;
}

/// The walk has renamed the folder, and not yet the file in it.
bool AboutToRenameTheFile(const std::filesystem::path& dir)
{
    const std::optional<std::filesystem::path> sub = FindSubFolder(dir);
    return sub && sub->filename() != "sub" && std::filesystem::exists(*sub / "f");
}

TEST_P(BothQueues, FolderSwappedForALinkLeadsNowhere)
{
    // At every call of a run, and at the rename of the file in the folder, just after the walk looked at it.
    for (std::uint64_t nth = 1;; ++nth) {
        const bool at_file_rename = nth == 1;
        for (const DirEntry& entry : ListDir(Path("")))
            DeleteTree(Path("") + entry.name);
        Make({{"tree/sub/f", "secret"}, {"tree/g", "x"}, {"other/f", "outside"}});
        user_.questions.clear();
        user_.messages.clear();
        user_.answers.assign(10, Answer::Yes);
        std::uint64_t calls = 0;
        bool swapped = false;
        {
            const platform::IoHook hook([&](Io call) {
                ++calls;
                const bool now =
                    at_file_rename ? call == Io::Rename && AboutToRenameTheFile(dir_.path()) : calls == nth;
                if (now && !swapped)
                    swapped = SwapFolderForLink(dir_.path());
                return 0;
            });
            Enqueue(queues_, "tree");
            Drain(queues_);
        }
        ASSERT_EQ(test::Snapshot(dir_ / "other"), (Tree{{"f", "outside"}})) << "swapped at call " << nth;
        if (at_file_rename) {
            ASSERT_TRUE(swapped);
            const auto told = [&](const xstring& text) {
                return std::ranges::any_of(user_.questions,
                                           [&](const xstring& q) { return q.contains(text); });
            };
            EXPECT_TRUE(
                told(u"The folder \"sub\" could not be shredded.\nIt is not the one that was queued"));
            // The file was renamed within the folder that the walk had opened, and is left as it is; the
            // report gives the random name by which the user finds it.
            const Tree away = test::Snapshot(dir_ / "away");
            ASSERT_THAT(away, testing::ElementsAre(testing::Pair(testing::_, "secret")));
            EXPECT_TRUE(told(u"The file \"f\" could not be shredded."));
            EXPECT_TRUE(told(u"It was last seen under the random name \"" +
                             xstring::from_native(away.begin()->first) + u"\""));
        }
        if (!at_file_rename && nth > calls)
            break;
    }
}

TEST_F(Engine, FileReplacedAfterItWasQueuedIsLeftAlone)
{
    Make({{"file", "secret"}, {"stranger", "not yours"}});
    handler_memory queues;
    user_.answers = {Answer::Yes};
    Enqueue(queues, "file");
    const std::string random = queues.Peek(Queue::Shredding)->current_name.native();
    std::filesystem::rename(dir_ / random, dir_ / "moved");
    std::filesystem::rename(dir_ / "stranger", dir_ / random);
    Drain(queues);
    EXPECT_EQ(Left(), (Tree{{"moved", "secret"}, {random, "not yours"}}));
    ASSERT_THAT(user_.questions, SizeIs(1));
    EXPECT_TRUE(
        user_.questions[0].contains(u"\"file\" could not be shredded.\nIt is not the one that was queued"));
}

// On a small volume of its own that is nearly full, sparse files far larger than what is free: one with its
// data at its end, one with data between holes and a hole at its end.
TEST_F(Engine, SparseFilesAreOverwrittenOnlyWhereTheyHoldData)
{
    constexpr int kNotAllowed = 77;
    constexpr std::size_t kData = 8192;
    constexpr std::uint64_t kAtEndSize = std::uint64_t{200} << 20;
    constexpr std::uint64_t kBetweenSize = std::uint64_t{32} << 20;
    const std::vector<std::string> data{test::Noise(kData, 2), test::Noise(kData, 3), test::Noise(kData, 4)};
    const std::filesystem::path volume = dir_ / "volume";
    test::Forked run([&] {
        std::filesystem::create_directory(volume);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", volume.c_str(), "tmpfs", 0, "size=4m") != 0)
            return kNotAllowed;
        const std::string filler = test::Noise(3 << 20);
        test::WriteFile(volume / "filler", filler);
        const auto make = [&](const char* name, std::uint64_t size,
                              std::vector<std::pair<std::uint64_t, std::string>> parts) {
            test::WriteFile(volume / name, "");
            std::filesystem::resize_file(volume / name, size);
            std::fstream file(volume / name, std::ios::in | std::ios::out | std::ios::binary);
            for (const auto& [offset, bytes] : parts)
                file.seekp(static_cast<std::streamoff>(offset)).write(bytes.data(), kData);
        };
        make("at-end", kAtEndSize, {{kAtEndSize - kData, data[0]}});
        make("between", kBetweenSize, {{0, data[1]}, {std::uint64_t{1} << 20, data[2]}});

        std::uint64_t least_free = UINT64_MAX;
        unsigned overwritten = 0;
        const platform::IoHook hook([&](Io call) {
            struct statvfs space {};
            if (statvfs(volume.c_str(), &space) == 0)
                least_free = std::min<std::uint64_t>(least_free, space.f_bavail * space.f_frsize);
            if (call != Io::Truncate)
                return 0;
            // Under its random name, just before it is cut to nothing.
            for (const auto& entry : std::filesystem::directory_iterator(volume)) {
                const std::string name = entry.path().filename();
                const std::uint64_t size = entry.file_size();
                if (name == "filler" || name == "at-end" || name == "between" ||
                    (size != kAtEndSize && size != kBetweenSize))
                    continue;
                const std::string contents = test::ReadFile(entry.path());
                struct stat status {};
                stat(entry.path().c_str(), &status);
                const bool holes_kept = static_cast<std::uint64_t>(status.st_blocks) * 512 <= 4 * kData;
                if (holes_kept && std::ranges::none_of(data, [&](const std::string& part) {
                        return contents.find(part.substr(0, 64)) != contents.npos;
                    }))
                    ++overwritten;
            }
            return 0;
        });
        Shredder shredder;
        shredder.ShredTogether({xstring::from_native((volume / "at-end").string()),
                                xstring::from_native((volume / "between").string())},
                               3, ShredReport::Print);
        const bool gone = test::ReadFile(volume / "filler") == filler &&
                          std::distance(std::filesystem::directory_iterator(volume), {}) == 1;
        return shredder.failures() == 0 && gone && overwritten == 2 && least_free > 0 ? 0 : 1;
    });
    const int outcome = run.wait();
    if (outcome == kNotAllowed)
        GTEST_SKIP() << "Mounting takes a privilege.";
    EXPECT_EQ(outcome, 0);
}

// Each rename puts the object's new name on record before the old one leaves it; with many renames of many
// objects, the space that the old names held must serve again, or the journal grows with every rename.
TEST_F(Engine, JournalGrowsWithWhatIsInHandNotWithTheRenames)
{
    SetBooleanOption(BooleanOption::FullNameObfuscation, true);
    constexpr int kFolders = 12;
    for (int folder = 0; folder < kFolders; ++folder)
        Make({{"tree/folder" + std::to_string(folder) + "/file", "secret"}});
    const std::string journal = GetShredderQueueDir().native() + "Run-" + platform::ThisRunMark();
    std::uintmax_t queued = 0;
    std::uintmax_t most = 0;
    handler_memory queues;
    Enqueue(queues, "tree");
    queued = std::filesystem::file_size(journal);
    {
        const platform::IoHook hook([&](Io) {
            std::error_code error;
            most = std::max(most, std::filesystem::file_size(journal, error));
            return 0;
        });
        Drain(queues);
    }
    EXPECT_THAT(Left(), IsEmpty());
    EXPECT_LE(most, 2 * queued) << queued;
}

TEST_F(Engine, FolderQueuedJustAfterTheQueuesRanDryIsNotGivenUp)
{
    struct Overtaken : handler_memory {
        std::function<void()> other_program;
        Claim LockList() override
        {
            if (other_program)
                std::exchange(other_program, {})();
            return {};
        }
    } queues;
    Make({{"tree/file", "1"}});
    queues.other_program = [&] { Enqueue(queues, "tree"); };
    Drain(queues);
    EXPECT_THAT(Left(), IsEmpty());
}

TEST_F(Engine, RunKilledAtAnyStepIsFinishedByTheNext)
{
    for (std::uint64_t nth = 1;; ++nth) {
        Make({{"tree/sub/first", "1"}, {"tree/second", "2"}});
        AsyncShredder().Enqueue(Path("tree"));
        test::Forked run([&] {
            const platform::IoFault fault(Io::Changes, nth, platform::FaultEffect::Kill);
            return DrainShredderQueues() ? 0 : 1;
        });
        const bool killed = run.wait() == test::Forked::kKilled;
        EXPECT_TRUE(DrainShredderQueues());
        ASSERT_THAT(Left(), IsEmpty()) << "killed at call " << nth;
        for (const auto& [name, contents] : test::Snapshot(GetShredderQueueDir().native()))
            ASSERT_EQ(contents, "") << name << " after a kill at call " << nth;
        if (!killed)
            break;
    }
}

TEST_F(KilledRuns, RunKilledWhileItQueuesIsFinishedByTheNextStart)
{
    const Tree whole{{"single", "secret3"},
                     {"tree", "<folder>"},
                     {"tree/second", "secret2"},
                     {"tree/sub", "<folder>"},
                     {"tree/sub/first", "secret1"}};
    const std::vector<xstring> objects{Path("tree"), Path("single")};
    const auto shred = [&] { Shredder().ShredEach(objects, 1, ShredReport::Print); };
    const auto next_shred = [] {
        Shredder shredder;
        shredder.EnqueueLeftovers(ShredReport::Print);
        shredder.Start();
        return shredder.failures() == 0;
    };
    const struct {
        const char* name;
        std::function<void()> killed;
        std::function<bool()> next;
        bool obfuscation = false;
    } ways[] = {
        {"Shred", shred, next_shred},
        {"Shred renaming each name many times", shred, next_shred, true},
        {"Shredder program",
         [&] {
             AsyncShredder shredder;
             for (const xstring& object : objects)
                 shredder.Enqueue(object);
         },
         [] { return DrainShredderQueues(); }},
    };
    for (const auto& [way, killed_run, next_run, obfuscation] : ways) {
        for (std::uint64_t nth = 1;; ++nth) {
            Make({{"tree/sub/first", "secret1"}, {"tree/second", "secret2"}, {"single", "secret3"}});
            test::Forked killed([&] {
                SetBooleanOption(BooleanOption::FullNameObfuscation, obfuscation);
                const platform::IoFault fault(Io::Changes, nth, platform::FaultEffect::Kill);
                killed_run();
                return 0;
            });
            const bool was_killed = killed.wait() == test::Forked::kKilled;
            test::Forked next([&] {
                SetBooleanOption(BooleanOption::FullNameObfuscation, obfuscation);
                return next_run() ? 0 : 1;
            });
            ASSERT_EQ(next.wait(), 0) << way << " killed at call " << nth;
            // What the killed run had not reached is as it was; the rest is gone.
            const Tree left = Left();
            ASSERT_TRUE(left.empty() || left == (Tree{{"single", "secret3"}}) || left == whole)
                << way << " killed at call " << nth << ": " << testing::PrintToString(left);
            for (const auto& [name, contents] :
                 DirExists(GetShredderQueueDir()) ? test::Snapshot(GetShredderQueueDir().native()) : Tree{})
                ASSERT_EQ(contents, "") << name << " after " << way << " was killed at call " << nth;
            if (!was_killed)
                break;
            Clear();
        }
    }
}

// A dead run's object is known by what it is, not by its name: a new file of its name is never taken for it.
TEST_F(KilledRuns, LeftoversAreOnlyWhatTheDeadRunHadInHand)
{
    const struct {
        std::uint64_t killed_at_rename;
        Tree left;
    } cases[] = {
        // Before "report" was renamed, which stays as the user left it; "other" was not reached.
        {1, {{"other", "untouched"}, {"report", "new"}}},
        // After it, and before "other" was renamed, which is then finished.
        {2, {{"report", "new"}}},
    };
    for (const auto& [killed_at_rename, left] : cases) {
        Make({{"report", "old"}, {"other", "untouched"}});
        test::Forked dead([&] {
            SetBooleanOption(BooleanOption::FullNameObfuscation, false);
            (void)platform::ThisRunMark();
            const platform::IoFault fault(Io::Rename, killed_at_rename, platform::FaultEffect::Kill);
            Shredder shredder;
            shredder.Enqueue(Path("report"));
            shredder.Enqueue(Path("other"));
            return 0;
        });
        ASSERT_EQ(dead.wait(), test::Forked::kKilled);
        // The user saves a new report meanwhile, which may get the inode of the old one.
        std::filesystem::remove(dir_ / "report");
        Make({{"report", "new"}});
        test::Forked next([&] {
            SetBooleanOption(BooleanOption::FullNameObfuscation, false);
            Shredder shredder;
            shredder.EnqueueLeftovers(ShredReport::Print);
            shredder.Start();
            return shredder.failures() == 0 ? 0 : 1;
        });
        EXPECT_EQ(next.wait(), 0);
        EXPECT_EQ(Left(), left) << "killed at rename " << killed_at_rename;
        Clear();
    }
}

// A cancel withdraws the whole set before any name comes back, and objects wait on record until they have
// their names: with most one-letter names in use, one waits for a neighbour. A kill at any step of it leaves
// the next start every name to give back and nothing to shred.
TEST_F(KilledRuns, RunKilledWhileItWithdrawsShredsNothingAndHidesNothing)
{
    Tree files{{"tree/sub/first", "1"}, {"tree/second", "2"}};
    std::vector<xstring> objects{Path("tree")};
    for (const char letter : std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        files.emplace(std::string(1, letter), std::string(1, letter));
        objects.push_back(Path(std::string(1, letter)));
    }
    Tree whole = files;
    whole.insert({{"tree", "<folder>"}, {"tree/sub", "<folder>"}});
    const auto next_shred = [] {
        Shredder shredder;
        shredder.EnqueueLeftovers(ShredReport::Print);
        shredder.Start();
        return shredder.failures() == 0;
    };
    const struct {
        const char* way;
        std::function<void(const ShredObserver&)> cancelled;
        std::function<bool()> next;
    } ways[] = {
        {"Shred",
         [&](const ShredObserver& stop) { Shredder(stop).ShredTogether(objects, 1, ShredReport::Print); },
         next_shred},
        {"Shredder program",
         [&](const ShredObserver& stop) {
             AsyncShredder shredder;
             for (const xstring& object : objects)
                 shredder.Enqueue(object, 1, ShredReport::Print);
             handler_file queues;
             ShredReporter reporter;
             ShreddingEngine(queues, reporter, stop).Run();
         },
         [] { return DrainShredderQueues(); }},
    };
    for (const auto& [way, cancelled, next_run] : ways) {
        bool withdrawn = false;
        for (std::uint64_t nth = 1;; ++nth) {
            Make(files);
            test::Forked killed([&] {
                SetBooleanOption(BooleanOption::FullNameObfuscation, false);
                std::optional<platform::IoFault> fault;
                // Stopped by the user before anything is overwritten, and killed while it withdraws.
                cancelled([&](const xstring&, double) {
                    fault.emplace(Io::Changes, nth, platform::FaultEffect::Kill);
                    throw user_abort();
                });
                return 0;
            });
            const bool was_killed = killed.wait() == test::Forked::kKilled;
            test::Forked next([&] {
                SetBooleanOption(BooleanOption::FullNameObfuscation, false);
                return next_run() ? 0 : 1;
            });
            ASSERT_EQ(next.wait(), 0) << way << " killed at call " << nth;
            // Killed before the cancel had written anything, the run had all of it in hand still; from then
            // on it is all withdrawn.
            const Tree left = Left();
            if (left.empty())
                ASSERT_FALSE(withdrawn) << way << " killed at call " << nth;
            else
                ASSERT_EQ(left, whole) << way << " killed at call " << nth;
            withdrawn = !left.empty();
            for (const auto& [name, contents] :
                 DirExists(GetShredderQueueDir()) ? test::Snapshot(GetShredderQueueDir().native()) : Tree{})
                ASSERT_EQ(contents, "") << name << " after " << way << " was killed at call " << nth;
            if (!was_killed)
                break;
            Clear();
        }
    }
}

// The journal of a dead run that this user did not write alone is no word of this user's: it is left as it
// is, and so is what it names.
// A run killed once a withdrawn object had its name back leaves its random name free, and a neighbour that
// another program queues meanwhile may get it: the next start keeps the neighbour's record and shreds it.
TEST_F(KilledRuns, NeighbourThatTookAWithdrawnRandomNameIsStillShredded)
{
    Make({{"report", "kept"}, {"other", "secret"}});
    test::Forked dead([&] {
        SetBooleanOption(BooleanOption::FullNameObfuscation, false);
        (void)platform::ThisRunMark();
        AsyncShredder().Enqueue(Path("report"), 1, ShredReport::Print);
        handler_file queues;
        queue_record withdrawn = queues.Peek(Queue::Shredding).value();
        // Cancelled: off its queue and withdrawn, and killed once its name is back.
        queues.Pop(Queue::Shredding);
        RecordWithdrawn(withdrawn);
        withdrawn.UndoRename();
        // Another program's neighbour then gets the freed random name.
        queue_record neighbour = withdrawn;
        neighbour.initial_name = u"other";
        neighbour.journal_entry.reset();
        if (rename((dir_ / "other").c_str(), (dir_ / withdrawn.current_name.native()).c_str()) != 0)
            return 1;
        queues.Push(Queue::Shredding, neighbour);
        return 0;
    });
    ASSERT_EQ(dead.wait(), 0);
    test::Forked next([] { return DrainShredderQueues() ? 0 : 1; });
    EXPECT_EQ(next.wait(), 0);
    EXPECT_EQ(Left(), (Tree{{"report", "kept"}}));
}

// A run that shreds what a killed run had on record but had not yet renamed, and is killed in turn, leaves
// the object, or one within it, on record in both journals: the next start shreds it once and tells of no
// failure, whichever journal it reads first.
TEST_F(KilledRuns, ObjectOnRecordWithTwoDeadRunsIsShreddedOnceAndToldOnce)
{
    const auto run = [](const std::function<void()>& body) {
        test::Forked forked([&] {
            SetBooleanOption(BooleanOption::FullNameObfuscation, false);
            (void)platform::ThisRunMark();
            body();
            return 0;
        });
        return forked.wait();
    };
    const struct {
        const char* first;  ///< Killed before it renamed it.
        const char* second; ///< Killed once it renamed it, before it overwrote it.
    } cases[] = {{"report", "report"}, {"tree", "tree/report"}};
    for (const auto& [first, second] : cases) {
        // Which journal is read first depends on the run marks.
        for (int round = 0; round < 8 && !HasFailure(); ++round) {
            SCOPED_TRACE(testing::Message() << second << ", round " << round);
            DeleteTree(GetShredderQueueDir());
            Make({{second, "secret"}});
            const Tree made = Left();
            ASSERT_EQ(run([&] {
                          const platform::IoFault fault(Io::Rename, 1, platform::FaultEffect::Kill);
                          Shredder().Enqueue(Path(first));
                      }),
                      test::Forked::kKilled);
            ASSERT_EQ(Left(), made);
            ASSERT_EQ(run([&] {
                          Shredder shredder;
                          shredder.Enqueue(Path(second));
                          raise(SIGKILL);
                      }),
                      test::Forked::kKilled);
            ASSERT_NE(Left(), made);

            const test::TempDir scratch;
            const std::string told = scratch / "told";
            EXPECT_EQ(run([&] {
                          Shredder shredder;
                          const std::size_t queued = shredder.EnqueueLeftovers(ShredReport::Print).size();
                          shredder.Start();
                          test::WriteFile(told,
                                          std::to_string(queued) + " " + std::to_string(shredder.failures()));
                      }),
                      0);
            EXPECT_EQ(test::ReadFile(told), "1 0");
            EXPECT_THAT(Left(), IsEmpty());
        }
    }
}

TEST_F(KilledRuns, OnlyThisUsersOwnJournalsAreTakenOver)
{
    const struct {
        const char* way;
        std::function<bool(const std::filesystem::path&)> tamper;
    } ways[] = {
        {"owned by another user",
         [](const std::filesystem::path& journal) { return chown(journal.c_str(), 65534, 65534) == 0; }},
        {"with a further name",
         [](const std::filesystem::path& journal) {
             return link(journal.c_str(), (journal.parent_path() / "elsewhere").c_str()) == 0;
         }},
    };
    for (const auto& [way, tamper] : ways) {
        DeleteTree(GetShredderQueueDir());
        Make({{"report", "secret"}, {"other", "untouched"}});
        // Once "report" has its random name.
        test::Forked dead([&] {
            SetBooleanOption(BooleanOption::FullNameObfuscation, false);
            (void)platform::ThisRunMark();
            const platform::IoFault fault(Io::Rename, 2, platform::FaultEffect::Kill);
            Shredder shredder;
            shredder.Enqueue(Path("report"));
            shredder.Enqueue(Path("other"));
            return 0;
        });
        ASSERT_EQ(dead.wait(), test::Forked::kKilled);
        const Tree hidden = Left();
        ASSERT_THAT(hidden, testing::Contains(testing::Pair(testing::Ne("report"), "secret")));
        std::vector<std::filesystem::path> journals;
        for (const auto& entry : std::filesystem::directory_iterator(GetShredderQueueDir().native()))
            journals.push_back(entry.path());
        ASSERT_THAT(journals, SizeIs(1));
        if (!tamper(journals[0])) {
            ASSERT_STREQ(way, "owned by another user");
            continue;
        }
        const Tree journal_before = test::Snapshot(GetShredderQueueDir().native());

        test::Forked next([&] { return Shredder().EnqueueLeftovers(ShredReport::Print).empty() ? 0 : 1; });
        EXPECT_EQ(next.wait(), 0) << way;
        EXPECT_EQ(Left(), hidden) << way;
        EXPECT_EQ(test::Snapshot(GetShredderQueueDir().native()), journal_before) << way;
        Clear();
    }
}

} // namespace
} // namespace velkarn
