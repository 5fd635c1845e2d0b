#include "fixture.h"

#include "components/encrypted_storage.h"
#include "engines/storage/destination.h"
#include "platform/io_faults.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace velkarn {
namespace {

using platform::FaultEffect;
using platform::Io;
using platform::IoFault;

enum class Outcome { Undisturbed, Succeeded, Failed, Killed };

/// Runs the operation in a child process, with a fault at its n-th I/O call.
Outcome RunWithFault(std::uint64_t nth, FaultEffect effect, const std::function<void()>& operation)
{
    const pid_t child = fork();
    if (child == 0) {
        const IoFault fault(Io::Any, nth, effect);
        try {
            operation();
        } catch (const generic_error&) {
            _exit(static_cast<int>(fault.fired() ? Outcome::Failed : Outcome::Killed));
        }
        _exit(static_cast<int>(fault.fired() ? Outcome::Succeeded : Outcome::Undisturbed));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) < static_cast<int>(Outcome::Killed))
        return static_cast<Outcome>(WEXITSTATUS(status));
    EXPECT_TRUE(effect == FaultEffect::Kill && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    return effect == FaultEffect::Kill ? Outcome::Killed : Outcome::Undisturbed;
}

bool Succeeded(Outcome outcome)
{
    return outcome == Outcome::Succeeded || outcome == Outcome::Undisturbed;
}

class Faults : public StorageTest, public testing::WithParamInterface<FaultEffect> {
protected:
    Faults()
    {
        Source("new/small", "small");
        Source("new/large", std::string(2'200'000, 'L'));
        Store(box, {Source("old", "old")});
        before = StoredTree(box);
        after = Snapshot(in);
    }

    /// Each round starts from the same file.
    void AtEveryCall(const std::function<void()>& operation, const std::function<void(Outcome)>& check) const
    {
        const std::string intact = Exists(box) ? ReadFile(box) : "";
        Outcome outcome = Outcome::Failed;
        std::uint64_t nth = 0;
        while (outcome != Outcome::Undisturbed && !HasFailure()) {
            SCOPED_TRACE(++nth);
            // The children share this process's run, which lives on, so nothing clears what they leave.
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().filename().string().starts_with(".velkarn-"))
                    std::filesystem::remove(entry.path());
            unlink(box.c_str());
            if (!intact.empty())
                WriteFile(box, intact);
            outcome = RunWithFault(nth, GetParam(), operation);
            check(outcome);
        }
        EXPECT_GT(nth, 10U);
    }

    void ExpectOldOrNew(Outcome outcome) const
    {
        VerifyStorageFile(Path(box));
        const Tree tree = StoredTree(box);
        EXPECT_TRUE(tree == after || (tree == before && !Succeeded(outcome)));
    }

    Tree before, after;
};

TEST_P(Faults, AnUpdateLeavesTheOldStateOrTheNewAndTheNextOneWorks)
{
    AtEveryCall([&] { Store(box, {in + "/new"}); },
                [&](Outcome outcome) {
                    ExpectOldOrNew(outcome);
                    Store(box, {in + "/old"});
                    ExpectOldOrNew(outcome);
                });
}

TEST_P(Faults, ACreationLeavesNothingThatOpensOrEverything)
{
    unlink(box.c_str());
    AtEveryCall(
        [&] {
            Store(box, {in + "/new", in + "/old"});
        },
        [&](Outcome outcome) {
            if (outcome == Outcome::Failed && GetParam() == FaultEffect::FailOnce) {
                EXPECT_FALSE(Exists(box));
            }
            try {
                Reopen(box);
            } catch (const generic_error&) {
                EXPECT_FALSE(Succeeded(outcome));
                return;
            }
            ExpectOldOrNew(Outcome::Succeeded);
        });
}

TEST_P(Faults, CompressLosesNothing)
{
    Store(box, {in + "/new", in + "/old"});
    AtEveryCall([&] { Reopen(box, OpenMode::Update)->Compress(); },
                [&](Outcome) { ExpectOldOrNew(Outcome::Succeeded); });
}

TEST_P(Faults, AReplacementKeepsTheOldFileUntilTheNewOneIsWhole)
{
    AtEveryCall(
        [&] {
            const auto storage = CreateStorage(Path(box), StorageKind::Container, PasswordKey(),
                                               IfExists::Replace, QuickAlgorithms());
            storage->GetRoot().RunAdd({Path(in + "/new"), Path(in + "/old")}, {});
            storage->Close();
        },
        [&](Outcome outcome) { ExpectOldOrNew(outcome); });
}

TEST_P(Faults, AnExtractionLeavesOnlyWholeFilesUnderRealNames)
{
    Store(box, {in + "/new"});
    int round = 0;
    const auto target = [&] { return out + std::to_string(round); };
    AtEveryCall([&] { Reopen(box)->GetRoot().ExtractAll(Path(target()), {}); },
                [&](Outcome outcome) {
                    Tree tree = Exists(target()) ? Snapshot(target()) : Tree();
                    if (GetParam() != FaultEffect::FailOnce)
                        std::erase_if(tree, [](auto& entry) {
                            return entry.first.find(".velkarn-") != std::string::npos;
                        });
                    EXPECT_THAT(tree, testing::IsSubsetOf(after));
                    EXPECT_TRUE(tree == after || !Succeeded(outcome));
                    ++round;
                });
}

TEST_P(Faults, AReplacedFileIsTheOldOneOrTheNewOneAfterAnyFault)
{
    Store(box, {in + "/new"});
    const Tree old_files{{"old", "was old"}, {"new/small", "was small"}, {"new/large", "was large"}};
    int round = 0;
    const auto target = [&] { return out + std::to_string(round); };
    const auto lay_old = [&] {
        for (const auto& [name, contents] : old_files)
            WriteFile(target() + "/" + name, contents);
    };
    lay_old();
    AtEveryCall([&] { Reopen(box)->GetRoot().ExtractAll(Path(target()), {ReplaceAlways}); },
                [&](Outcome outcome) {
                    Tree tree = Snapshot(target());
                    if (GetParam() != FaultEffect::FailOnce)
                        std::erase_if(tree, [](auto& entry) {
                            return entry.first.find(".velkarn-") != std::string::npos;
                        });
                    for (const auto& [name, contents] : old_files)
                        EXPECT_TRUE(tree[name] == contents || tree[name] == after.at(name)) << name;
                    EXPECT_TRUE(tree == after || !Succeeded(outcome));
                    ++round;
                    lay_old();
                });
}

TEST_P(Faults, AnObjectTreeIsRewrittenAtomically)
{
    const ComponentPtr handler = CreateComponent(class_id::kFormat8Handler);
    auto& store = handler->As<IEncryptedStorage>();
    store.Create(Path(box), QuickAlgorithms(), class_id::kYubikeyListContent, PasswordKey(),
                 IfExists::Replace);
    store.Close();
    AtEveryCall(
        [&] {
            store.Open(Path(box), OpenMode::Update, PasswordKey());
            store.GetRootObject()->WriteAttributes(AsBytes("new"));
            store.Close();
        },
        [&](Outcome outcome) {
            store.Open(Path(box), OpenMode::ReadOnly, PasswordKey());
            EXPECT_TRUE(AsChars(store.GetRootObject()->ReadAttributes()) == "new" || !Succeeded(outcome));
            store.Close();
        });
}

INSTANTIATE_TEST_SUITE_P(, Faults,
                         testing::Values(FaultEffect::FailOnce, FaultEffect::FailFromThenOn,
                                         FaultEffect::Kill));

using WriteErrors = StorageTest;

TEST_F(WriteErrors, AFullDiskEndsTheRunWhateverThePolicyAndSparesEarlierAdds)
{
    const auto disk_full =
        testing::Throws<win_error>(testing::Property(&win_error::code, ErrorCode::DiskFull));
    const xstring large = Path(Source("large", Noise(5'000'000)));
    const auto storage = NewStorage(box);
    storage->GetRoot().RunAdd({Path(Source("earlier", "1"))}, {});
    {
        const IoFault fault(Io::Write, 3, FaultEffect::FailFromThenOn, ENOSPC);
        EXPECT_THAT(
            [&] {
                storage->GetRoot().RunAdd({Path(Source("lost", "x")), large}, {.error = GoOn});
            },
            disk_full);
    }
    storage->GetRoot().RunAdd({Path(Source("later", "2"))}, {});
    storage->Close();
    VerifyStorageFile(Path(box));
    EXPECT_EQ(StoredTree(box), (Tree{{"earlier", "1"}, {"later", "2"}}));

    for (const Io call : {Io::Write, Io::Create}) {
        MakeDirs(out);
        const auto reader = Reopen(box);
        const IoFault fault(call, 1, FaultEffect::FailFromThenOn, ENOSPC);
        EXPECT_THAT([&] { reader->GetRoot().ExtractAll(Path(out), {.error = GoOn}); }, disk_full);
        EXPECT_THAT(Snapshot(out), IsEmpty());
    }
}

TEST_F(WriteErrors, WhereFilesCannotBeUnnamedTheyGetTemporaryNames)
{
    Source("a", "1");
    Source("b", Noise(2'500'000));
    Source("c", "3");
    Store(box, {in + "/a", in + "/b", in + "/c"});
    MakeDirs(out);
    const IoFault unsupported(Io::Create, 1, FaultEffect::FailOnce, EOPNOTSUPP);
    const ExtractReport report = Reopen(box)->GetRoot().ExtractAll(Path(out), {});
    EXPECT_TRUE(unsupported.fired());
    EXPECT_EQ(report.extracted.size(), 3U);
    EXPECT_EQ(Snapshot(out), Snapshot(in));
}

TEST_F(WriteErrors, SmallFilesWhoseReadTogetherFailsAreReadOneByOne)
{
    for (const char name : std::string("abcdef"))
        Source(std::string(1, name), std::string(50 + name, name));
    Store(box, {in});
    const auto reader = Reopen(box);
    // The first read that a worker makes is the one for the whole batch.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> worker_reads = 0;
    const platform::IoHook hook([&](Io call) {
        return call == Io::Read && std::this_thread::get_id() != caller && worker_reads++ == 0 ? EIO : 0;
    });
    const ExtractReport report = reader->GetRoot().ExtractAll(Path(out), {.error = GoOn});
    EXPECT_GT(worker_reads, 1);
    EXPECT_THAT(report.failed, IsEmpty());
    EXPECT_EQ(report.extracted.size(), 6U);
    EXPECT_EQ(Snapshot(out + "/in"), Snapshot(in));
}

TEST_F(WriteErrors, TheMarkerAndTheAreasAreOnDiskBeforeTheRecordCounts)
{
    Store(box, {Source("old", "old")});
    std::string states;
    const platform::IoHook hook([&](Io call) {
        if (call == Io::Sync) {
            const std::string file = ReadFile(box);
            states += file.size() == 4100 ? "marker " : file[4098] == '\xAD' ? "areas " : "record";
        }
        return 0;
    });
    Store(box, {Source("new", "new")});
    EXPECT_EQ(states, "marker areas record");
}

/// Old copies laid out in `out` for the files of `in/f`, which replace them on extraction.
class Replacing : public StorageTest {
protected:
    explicit Replacing(int files = 300)
    {
        for (int file = 0; file < files; ++file) {
            Source("f/" + std::to_string(file), "new " + std::to_string(file));
            old_tree["f/" + std::to_string(file)] = "old";
        }
        Source("f/large", Noise(2'500'000));
        old_tree["f/large"] = "old";
        Store(box, {in + "/f"});
    }

    void PlaceOldCopies() const
    {
        std::filesystem::remove_all(out);
        for (const auto& [name, contents] : old_tree)
            WriteFile(out + "/" + name, contents);
    }

    /// The inode of each file of out/f, by name; those in folders of ours by their path from there, so that
    /// they too start with the mark of ours. The extraction's other threads may be naming files meanwhile, or
    /// emptying a folder of ours.
    std::map<std::string, ino_t> Inodes() const
    {
        const std::string root = out + "/f";
        return LookAtChangingTree(root, [&] {
            std::map<std::string, ino_t> inodes;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                struct stat status {};
                if (lstat(entry.path().c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
                    inodes[entry.path().lexically_relative(root).string()] = status.st_ino;
            }
            return inodes;
        });
    }

    /// Slow enough for batches to be put in place while later files are still written.
    static bool SlowProgress(const xstring&, int, int)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }

    Tree old_tree;
};

/// What a power cut would leave: a file synced before it took its name survives it, and any other file that
/// has a name it replaced must still be the old one.
TEST_F(Replacing, FilesTakeTheirNamesOnlyAfterASyncThatFoundThemWhole)
{
    PlaceOldCopies();
    const std::map<std::string, ino_t> old_inodes = Inodes();
    std::set<ino_t> synced;
    std::size_t syncs = 0, unsynced_names = 0, parked_in_a_folder = 0;
    bool renamed = false, written_after_a_rename = false;
    const auto check_names = [&] {
        for (const auto& [name, inode] : Inodes())
            if (!name.starts_with(".velkarn-") && inode != old_inodes.at(name) && !synced.contains(inode))
                ++unsynced_names;
    };
    ExtractReport report;
    {
        const platform::IoHook hook([&](Io call) {
            if (call == Io::Sync) {
                // The files of ours are whole once they have that name, so this sync puts them on disk.
                ++syncs;
                for (const auto& [name, inode] : Inodes())
                    if (name.starts_with(".velkarn-")) {
                        synced.insert(inode);
                        parked_in_a_folder += name.find('/') != std::string::npos;
                    }
            } else if (call == Io::Rename) {
                check_names();
                renamed = true;
            } else if (call == Io::Write) {
                written_after_a_rename |= renamed;
            }
            return 0;
        });
        report = Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways, nullptr, SlowProgress});
    }
    check_names();
    EXPECT_EQ(unsynced_names, 0U);
    EXPECT_TRUE(written_after_a_rename) << "the test must see batches put in place while others are written";
    EXPECT_GE(syncs, 2U) << "more than one batch";
    EXPECT_GT(parked_in_a_folder, 0U) << "files of a folder that gets many wait in a folder of ours";
    EXPECT_LT(syncs, old_tree.size() / 10) << "a sync serves many files";
    EXPECT_EQ(report.extracted.size(), old_tree.size());
    EXPECT_TRUE(std::ranges::is_sorted(report.extracted));
    EXPECT_EQ(Snapshot(out + "/f"), Snapshot(in + "/f"));
}

/// Enough files for the extraction to be still parking them after the first sync.
class ReplacingMany : public Replacing {
protected:
    ReplacingMany() : Replacing(1000) {}
};

/// A sync that fails may have lost writes that a later one finds clean: a file whole at a failed sync may no
/// longer take its name, however late the extraction comes to the failure.
TEST_F(ReplacingMany, AFileWholeAtAFailedSyncNeverTakesItsName)
{
    PlaceOldCopies();
    const std::map<std::string, ino_t> old_inodes = Inodes();
    std::set<ino_t> synced, lost;
    std::size_t syncs = 0;
    {
        const platform::IoHook hook([&](Io call) {
            // Files are parked all along the run.
            if (call == Io::Write)
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            if (call != Io::Sync)
                return 0;
            const bool fails = ++syncs == 2;
            for (const auto& [name, inode] : Inodes())
                if (name.starts_with(".velkarn-") && !synced.contains(inode))
                    (fails || lost.contains(inode) ? lost : synced).insert(inode);
            if (!fails)
                return 0;
            // A slow failure, after which the next batch is due at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return EIO;
        });
        const auto slower_progress = [](const xstring&, int, int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return true;
        };
        EXPECT_THROW(Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways, nullptr, slower_progress}),
                     win_error);
    }
    ASSERT_GE(syncs, 2U);
    std::size_t unsynced_names = 0;
    for (const auto& [name, inode] : Inodes()) {
        EXPECT_FALSE(name.starts_with(".velkarn-")) << name;
        unsynced_names += inode != old_inodes.at(name) && !synced.contains(inode);
    }
    EXPECT_EQ(unsynced_names, 0U);
}

/// A run that ends at a failure, while some batches are in place and others wait, leaves each old file or its
/// successor, and nothing of ours.
TEST_F(Replacing, ARunThatFailsMidwayLeavesOldOrNewFilesAndNoTemporaries)
{
    const auto abort = [](auto&, auto&) { return ErrorAction::Abort; };
    struct Ending {
        const char* what;
        Io call;
        std::uint64_t nth;
    };
    const Tree source = Snapshot(in);
    bool ended_midway = false;
    for (const auto& [what, call, nth] :
         {Ending{"second sync", Io::Sync, 2}, Ending{"a rename", Io::Rename, 200},
          Ending{"a late write", Io::Write, 250}}) {
        SCOPED_TRACE(what);
        PlaceOldCopies();
        const IoFault fault(call, nth);
        EXPECT_THROW(Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways, abort, SlowProgress}),
                     generic_error);
        const Tree tree = Snapshot(out);
        std::size_t replaced = 0;
        for (const auto& [name, contents] : tree)
            EXPECT_EQ(name.find(".velkarn-"), std::string::npos) << name;
        for (const auto& [name, contents] : old_tree) {
            replaced += tree.at(name) != "old";
            EXPECT_TRUE(tree.at(name) == "old" || tree.at(name) == source.at(name)) << name;
        }
        ended_midway |= replaced > 0 && replaced < old_tree.size();
    }
    EXPECT_TRUE(ended_midway);

    // A sync that fails at once leaves every old copy, and nothing beside them.
    PlaceOldCopies();
    {
        const IoFault fault(Io::Sync, 1);
        EXPECT_THROW(Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways}), win_error);
    }
    Tree expected = old_tree;
    expected["f"] = "<folder>";
    EXPECT_EQ(Snapshot(out), expected);
}

/// Folders whose names are given on threads at once: each rename that fails is reported for its own file,
/// which keeps its old copy, while every other file takes its name.
TEST_F(StorageTest, AFailedRenameAmongManyFoldersIsReportedForItsOwnFile)
{
    constexpr int kFolders = 12, kFiles = 80;
    Tree old_tree;
    for (int folder = 0; folder < kFolders; ++folder)
        for (int file = 0; file < kFiles; ++file) {
            const std::string name = "d/" + std::to_string(folder) + "/" + std::to_string(file);
            Source(name, "new " + name);
            old_tree[name] = "old";
        }
    Store(box, {in + "/d"});
    for (const auto& [name, contents] : old_tree)
        WriteFile(out + "/" + name, contents);

    std::set<std::string> reported;
    const auto go_on = [&](const xstring& object, const generic_error&) {
        reported.insert(std::filesystem::relative(object.native(), out).string());
        return ErrorAction::Continue;
    };
    std::atomic<int> renames = 0;
    ExtractReport report;
    {
        const platform::IoHook hook(
            [&](Io call) { return call == Io::Rename && ++renames % 97 == 0 ? EIO : 0; });
        report = Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways, go_on});
    }
    ASSERT_GE(renames, kFolders * kFiles);
    std::set<std::string> kept_old;
    const Tree tree = Snapshot(out);
    for (const auto& [name, contents] : tree)
        EXPECT_EQ(name.find(".velkarn-"), std::string::npos) << name;
    for (const auto& [name, contents] : old_tree)
        if (tree.at(name) == "old")
            kept_old.insert(name);
        else
            EXPECT_EQ(tree.at(name), "new " + name);
    EXPECT_GE(kept_old.size(), 2U);
    EXPECT_EQ(reported, kept_old);
    EXPECT_EQ(report.failed.size(), kept_old.size());
    EXPECT_EQ(report.extracted.size() + report.failed.size(), old_tree.size());
}

/// A folder that gets many files to replace others parks most of them in a folder of ours inside it, and
/// where none can be made or entered, beside the old ones; either way each takes its name and nothing of ours
/// stays.
TEST_F(StorageTest, FilesWaitInAFolderOfOursOrBesideTheOldOnesWhereNoneCanBeMade)
{
    constexpr int kFiles = 300;
    struct Case {
        const char* what;
        int failed_calls; ///< Of those that parking makes.
        std::size_t folders;
    };
    for (const auto& [what, failed_calls, folders_expected] :
         {Case{"folders can be made", 0, 1}, Case{"none can be made", static_cast<int>(Io::Create), 0},
          Case{"one made cannot be entered", static_cast<int>(Io::Open), 0}}) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(out);
        Tree expected;
        for (int file = 0; file < kFiles; ++file) {
            WriteFile(out + "/" + std::to_string(file), "old");
            expected[std::to_string(file)] = "new " + std::to_string(file);
        }
        {
            const storage::OutputFolder folder(Path(out));
            bool parking = false;
            const platform::IoHook fail([&](Io call) {
                return parking && (static_cast<int>(call) & failed_calls) != 0 ? EMFILE : 0;
            });
            std::vector<std::string> parked;
            for (int file = 0; file < kFiles; ++file) {
                const xstring name = Path(std::to_string(file));
                storage::OutputFile output(folder, name);
                output.WriteAt(0, AsBytes(expected.at(std::to_string(file))));
                parking = true;
                parked.push_back(output.Park());
                parking = false;
            }
            std::size_t beside = 0, folders = 0;
            for (const auto& entry : std::filesystem::directory_iterator(out)) {
                folders += entry.is_directory();
                beside += entry.path().filename().string().starts_with(".velkarn-") && !entry.is_directory();
            }
            EXPECT_EQ(folders, folders_expected);
            if (folders_expected > 0)
                EXPECT_LT(beside, std::size_t{kFiles});
            else
                EXPECT_EQ(beside, std::size_t{kFiles});
            for (int file = 0; file < kFiles; ++file)
                (void)folder.PutInPlace(parked[file], Path(std::to_string(file)));
        }
        EXPECT_EQ(Snapshot(out), expected);
    }
}

/// A commit that fails where another can still store everything keeps the storage open with its changes; one
/// that fails where none can closes it. Either way the file is as it was until a commit passes.
TEST_F(WriteErrors, AFailedCommitKeepsTheChangesForTheNextOneOrClosesAndLeavesTheOldFile)
{
    Store(box, {Source("old", "old")});
    const Tree before = StoredTree(box);
    const std::string intact = ReadFile(box);
    Source("new/small", "small");
    Source("new/large", Noise(300'000));
    const Tree after = Snapshot(in);

    int kept = 0, closed = 0;
    for (std::uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        unlink(box.c_str());
        WriteFile(box, intact);
        const auto storage = Reopen(box, OpenMode::Update);
        storage->GetRoot().RunAdd({Path(in + "/new")}, {});
        bool fired = false;
        std::atomic<std::uint64_t> calls = 0;
        std::atomic<Io> failed{};
        try {
            const platform::IoHook fault([&](Io call) {
                if (call != Io::Write && call != Io::Truncate && call != Io::Sync)
                    return 0;
                if (++calls != nth)
                    return 0;
                failed = call;
                return ENOSPC;
            });
            storage->Close();
            fired = calls >= nth;
        } catch (const generic_error&) {
            fired = true;
            // Another process sees the old contents, whole, while the changes wait.
            const std::string copy = dir / "copy.edc";
            WriteFile(copy, ReadFile(box));
            VerifyStorageFile(Path(copy));
            EXPECT_EQ(StoredTree(copy), before);
            // After a failed sync the system may have dropped earlier writes, which a later sync would not
            // report: nothing written before may count.
            EXPECT_TRUE(failed != Io::Sync || !storage->IsOpen());
            if (storage->IsOpen()) {
                ++kept;
                EXPECT_NE(storage->GetRoot().GetSubdirectory(u"new", IfMissing::Null), nullptr);
                storage->Close();
            } else {
                ++closed;
                EXPECT_EQ(StoredTree(box), before);
                continue;
            }
        }
        VerifyStorageFile(Path(box));
        EXPECT_EQ(StoredTree(box), after);
        if (!fired || HasFailure())
            break;
    }
    // The writes of the areas and the trailer, the cut and the record but for its signature can be retried.
    EXPECT_GE(kept, 4);
    EXPECT_GE(closed, 1);
}

} // namespace
} // namespace velkarn
