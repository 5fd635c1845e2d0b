#include "fixture.h"

#include "base/file_system.h"
#include "base/file_time.h"
#include "base/targets.h"
#include "platform/io_faults.h"
#include "suite/catalogue.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>

namespace velkarn {
namespace {

using Transfer = StorageTest;
using Backup = StorageTest;

ReplaceCallback Answer(ReplaceAnswer answer)
{
    return [answer](NameConflict& conflict) {
        EXPECT_EQ(conflict.existing.size, 3U);
        EXPECT_EQ(conflict.incoming.size, 5U);
        conflict.new_name = u"renamed";
        return answer;
    };
}

TEST_F(Transfer, EveryAnswerToANameConflictWorksBothWays)
{
    const std::string old_file = Source("old/f.txt", "old"), new_file = Source("new/f.txt", "newer");
    Store(box, {new_file});
    const std::pair<ReplaceAnswer, Tree> cases[] = {
        {ReplaceAnswer::Replace, {{"f.txt", "newer"}}},
        {ReplaceAnswer::Skip, {{"f.txt", "old"}}},
        {ReplaceAnswer::Rename, {{"f.txt", "old"}, {"renamed", "newer"}}},
        {ReplaceAnswer::Versioned, {{"f.txt", "old"}, {"f (2).txt", "newer"}}}};
    for (const auto& [answer, expected] : cases) {
        const TempDir folder;
        const auto storage = NewStorage(folder / "x");
        const AddReport added = storage->GetRoot().RunAdd({Path(old_file), Path(new_file)}, {Answer(answer)});
        storage->Close();
        EXPECT_EQ(StoredTree(folder / "x"), expected);
        EXPECT_EQ(added.stored.size(), expected.size());
        EXPECT_EQ(added.skipped.size(), 2 - expected.size());

        WriteFile(folder / "out/f.txt", "old");
        const ExtractReport extracted =
            Reopen(box)->GetRoot().ExtractAll(Path(folder / "out"), {Answer(answer)});
        EXPECT_EQ(Snapshot(folder / "out"), expected);
        EXPECT_EQ(extracted.complete(), answer != ReplaceAnswer::Skip);
    }

    const auto storage = Reopen(box, OpenMode::Update);
    IEncryptedDirectory& root = storage->GetRoot();
    EXPECT_THAT([&] { root.RunAdd({Path(old_file)}, {}); }, FailsWith("STORAGE.ERR_NAME_TAKEN"));
    EXPECT_THROW(root.ExtractAll(Path(in + "/old"), {Answer(ReplaceAnswer::Cancel), GoOn}), user_abort);
    const auto refuse = [](NameConflict&) -> ReplaceAnswer { throw app_error("refused"); };
    EXPECT_THROW(root.ExtractAll(Path(in + "/old"), {refuse, GoOn}), app_error);
    EXPECT_THROW(root.RunAdd({Path(old_file)}, {refuse, GoOn}), app_error);
    EXPECT_EQ(ReadFile(old_file), "old");
}

TEST_F(Transfer, AFolderOrTheStorageItselfIsNeverReplacedOnDisk)
{
    Store(box, {Source("box.edc", "x"), Source("in", "y")});
    const Tree before = Snapshot(dir.path());
    const ExtractReport report = Reopen(box)->GetRoot().ExtractAll(Path(dir.path()), {ReplaceAlways, GoOn});
    EXPECT_THAT(report.failed, ElementsAre(Path(box), Path(in)));
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST_F(Transfer, AnAddAccountsForEverySource)
{
    for (const char* name : {"fine", "grows", "vanishes"})
        Source(name, name);
    // Larger than the frames that are ever in flight, so that the change falls while the file is read.
    constexpr std::size_t kLarge = 120'000'000;
    const std::string shrinks = dir / "large/shrinks", written = dir / "large/written";
    WriteFile(shrinks, Noise(kLarge));
    WriteFile(written, Noise(kLarge));
    ASSERT_EQ(mkfifo((in + "/fifo").c_str(), 0600), 0);
    const auto storage = NewStorage(in + "/self.edc");

    // The conflict is asked about after the walk has seen `in`, whose few small files still wait to fill a
    // batch, so none of them has been read.
    storage->GetRoot().RunAdd({Path(Source("../last", "x"))}, {});
    const auto after_the_walk = [&](NameConflict&) {
        unlink((in + "/vanishes").c_str());
        Source("grows", Noise(1'500'000));
        return ReplaceAnswer::Skip;
    };
    const auto meanwhile = [&](const xstring& text, int, int) {
        if (text == Path(shrinks) || text == Path(written)) {
            EXPECT_EQ(truncate(text.native().c_str(), text == Path(shrinks) ? 5 : kLarge + 10'000'000), 0);
        }
        return true;
    };
    const AddReport report = storage->GetRoot().RunAdd(
        {Path(in), Path(dir / "last"), Path(dir / "large"), Path(dir / "missing"), u"/proc/self/status"},
        {after_the_walk, GoOn, meanwhile});
    storage->Close();

    EXPECT_THAT(report.failed,
                UnorderedElementsAre(Path(dir / "missing"), Path(shrinks), Path(in + "/vanishes")));
    EXPECT_THAT(report.passed_over, ElementsAre(Path(in + "/fifo"), RealPath(u"/proc/self/status")));
    EXPECT_THAT(report.skipped, ElementsAre(Path(dir / "last")));
    EXPECT_THAT(report.changed, ElementsAre(Path(written)));
    EXPECT_EQ(report.stored.size(), 4U);
    VerifyStorageFile(Path(in + "/self.edc"));
    Tree stored = StoredTree(in + "/self.edc");
    EXPECT_EQ(stored.erase("large/written"), 1U);
    EXPECT_EQ(stored, (Tree{{"in", "<folder>"},
                            {"in/fine", "fine"},
                            {"in/grows", Snapshot(in)["grows"]},
                            {"large", "<folder>"},
                            {"last", "x"}}));
}

TEST_F(Transfer, AFileThatCannotBeReadCostsOnlyItselfAmongTheSmallFilesReadWithIt)
{
    Tree files;
    for (const char name : {'a', 'b', 'c', 'd', 'e'})
        files[std::string(1, name)] = std::string(100 + name, name);
    for (const auto& [name, contents] : files)
        Source(name, contents);
    bool fired = true;
    for (std::uint64_t nth = 1; fired && !HasFailure(); ++nth) {
        SCOPED_TRACE(testing::Message() << "read " << nth);
        unlink(box.c_str());
        const StorageAgentPtr storage = NewStorage(box);
        AddReport report;
        {
            const platform::IoFault fault(platform::Io::Read, nth);
            report = storage->GetRoot().RunAdd({Path(in)}, {.error = GoOn});
            fired = fault.fired();
        }
        storage->Close();
        Tree expected{{"in", "<folder>"}};
        for (const auto& [name, contents] : files)
            if (std::ranges::find(report.failed, Path(in + '/' + name)) == report.failed.end())
                expected["in/" + name] = contents;
        EXPECT_LE(report.failed.size(), 1U);
        EXPECT_EQ(StoredTree(box), expected);
    }
}

TEST_F(Transfer, SmallFilesThatGrewAfterTheWalkBeyondABatchAreStoredWhole)
{
    for (const char name : {'a', 'b', 'c', 'd', 'e', 'f'})
        Source(std::string(1, name), std::string(10, name));
    const auto storage = NewStorage(box);
    storage->GetRoot().RunAdd({Path(Source("../last", "x"))}, {});
    // Together more than a frame, though each still fits in one, so they are read in more than one go.
    const auto after_the_walk = [&](NameConflict&) {
        for (const char* name : {"b", "c", "e"})
            Source(name, Noise(700'000));
        return ReplaceAnswer::Skip;
    };
    const AddReport report =
        storage->GetRoot().RunAdd({Path(in), Path(dir / "last")}, {after_the_walk, GoOn});
    storage->Close();

    EXPECT_THAT(report.failed, IsEmpty());
    EXPECT_THAT(report.changed, IsEmpty());
    VerifyStorageFile(Path(box));
    Tree expected{{"in", "<folder>"}, {"last", "x"}};
    for (const auto& [name, contents] : Snapshot(in))
        expected["in/" + name] = contents;
    EXPECT_EQ(StoredTree(box), expected);
}

TEST_F(Transfer, AFolderTooLargeToLookThroughAloneKeepsEachEntrysKind)
{
    const std::string many = in + "/many";
    for (int entry = 0; entry < 6200; ++entry) {
        const std::string name = many + '/' + std::to_string(entry);
        if (entry % 7 == 0)
            WriteFile(name + "/inside", "");
        else if (entry % 11 == 0)
            ASSERT_EQ(symlink("0", name.c_str()), 0);
        else
            WriteFile(name, std::to_string(entry));
    }
    const AddReport report = Store(box, {many});
    EXPECT_TRUE(std::ranges::is_sorted(report.stored, {}, &StoredSource::path));
    EXPECT_EQ(StoredTree(box), Snapshot(in));
}

TEST_F(Transfer, AbortAsksOnceAndThrowsTheError)
{
    Source("a/b/file", "x");
    Store(box, {in});
    int asked = 0;
    const auto abort = [&](auto&, auto&) { return ++asked, ErrorAction::Abort; };
    EXPECT_THAT([&] { Reopen(box, OpenMode::Update)->GetRoot().RunAdd({Path(in)}, {.error = abort}); },
                FailsWith("STORAGE.ERR_NAME_TAKEN"));
    EXPECT_EQ(asked, 1);
}

TEST_F(Transfer, ProgressRunsInOrderOnTheCallersThreadAndCanCancelAnywhere)
{
    Source("a", "small");
    Source("b", Noise(2'500'000));
    Source("c/d", "small");
    Store(box, {in});
    const Tree whole = StoredTree(box);

    for (const bool adding : {true, false}) {
        for (std::size_t cancel_at = 1;; ++cancel_at) {
            const TempDir folder;
            std::vector<std::pair<int, int>> calls;
            const auto progress = [&, caller = std::this_thread::get_id()](const xstring&, int first,
                                                                           int second) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_GE(second, calls.empty() ? 0 : calls.back().second);
                calls.emplace_back(first, second);
                return calls.size() != cancel_at;
            };
            const auto storage = adding ? NewStorage(folder / "x") : Reopen(box);
            bool cancelled = false;
            try {
                if (adding)
                    storage->GetRoot().RunAdd({Path(in)}, {{}, GoOn, progress});
                else
                    storage->GetRoot().ExtractAll(Path(folder.path()), {{}, GoOn, progress});
            } catch (const user_abort&) {
                cancelled = true;
            }
            storage->Close();
            EXPECT_THAT(adding ? StoredTree(folder / "x") : Snapshot(folder.path()),
                        testing::IsSubsetOf(whole));
            if (cancelled)
                continue;
            EXPECT_EQ(calls.size(), cancel_at);
            EXPECT_EQ(calls.front(), std::pair(0, 0));
            EXPECT_EQ(calls.back(), std::pair(1000, 1000));
            break;
        }
    }
}

/// Files that wait under names of ours to replace others go when the run ends early, wherever it ends, also
/// while earlier ones are being put in place.
TEST_F(Transfer, ACancelledReplacingExtractionLeavesTheOldFilesAndNoTemporaries)
{
    Tree old_tree;
    for (int file = 0; file < 600; ++file) {
        Source("f/" + std::to_string(file), "new " + std::to_string(file));
        old_tree["f/" + std::to_string(file)] = "old";
    }
    Store(box, {in + "/f"});
    bool cancelled_midway = false;
    for (int cancel_at = 2; cancel_at < 12; ++cancel_at) {
        std::filesystem::remove_all(out);
        for (const auto& [name, contents] : old_tree)
            WriteFile(out + "/" + name, contents);
        int calls = 0;
        // Slow enough for batches to be put in place while later files are still written.
        const auto progress = [&](const xstring&, int, int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            return ++calls != cancel_at;
        };
        try {
            Reopen(box)->GetRoot().ExtractAll(Path(out), {ReplaceAlways, GoOn, progress});
        } catch (const user_abort&) {
        }
        const Tree tree = Snapshot(out);
        for (const auto& [name, contents] : tree)
            EXPECT_EQ(name.find(".velkarn-"), std::string::npos) << "cancelled at " << cancel_at;
        std::size_t replaced = 0;
        for (const auto& [name, contents] : old_tree) {
            replaced += tree.at(name) != "old";
            EXPECT_TRUE(tree.at(name) == "old" || tree.at(name) == "new " + name.substr(2)) << name;
        }
        cancelled_midway |= replaced > 0 && replaced < old_tree.size();
    }
    EXPECT_TRUE(cancelled_midway);
}

TEST_F(Transfer, ANameIsSettledAgainstAFileOfAnEarlierSourceThatIsBeingStored)
{
    // More files than a batch holds, so that the first batch of `one` goes to the workers before
    // `other/one` is walked.
    Tree first{{"one", "<folder>"}};
    for (int file = 0; file < 300; ++file) {
        const std::string name = "one/f" + std::to_string(file) + ".txt";
        first[name] = "old";
        Source(name, "old");
    }
    WriteFile(dir / "other/one/f0.txt", "newer");
    const xstring old_file = Path(in + "/one/f0.txt"), new_file = Path(dir / "other/one/f0.txt");
    const std::tuple<ReplaceAnswer, Tree, std::vector<xstring>> cases[] = {
        {ReplaceAnswer::Replace, {{"one/f0.txt", "newer"}}, {old_file}},
        {ReplaceAnswer::Skip, {}, {new_file}},
        {ReplaceAnswer::Rename, {{"one/renamed", "newer"}}, {}},
        {ReplaceAnswer::Versioned, {{"one/f0 (2).txt", "newer"}}, {}}};
    for (const auto& [answer, changes, skipped] : cases) {
        const TempDir folder;
        const auto storage = NewStorage(folder / "x");
        const AddReport report =
            storage->GetRoot().RunAdd({Path(in + "/one"), Path(dir / "other/one")}, {Answer(answer)});
        storage->Close();
        Tree expected = first;
        for (const auto& [name, contents] : changes)
            expected[name] = contents;
        EXPECT_EQ(StoredTree(folder / "x"), expected);
        EXPECT_EQ(report.skipped, skipped);
        EXPECT_EQ(report.stored.size(), 303 - skipped.size());
    }
}

TEST_F(Transfer, AnAddEndedWhileALaterSourceIsWalkedKeepsExactlyWhatWasStored)
{
    // Batches of 256 files, so that some can be written before the walk reaches the second source, and others
    // are being written when it does. The walk does not wait for them: it pauses in a folder halfway through
    // the first source, and finds afterwards the batches that the workers finished meanwhile.
    // Names of one length, which the walk takes in the order of their numbers.
    for (int file = 0; file < 20'000; ++file) {
        std::string name = std::to_string(file);
        Source("first/" + name.insert(0, 5 - name.size(), '0'), std::to_string(file));
    }
    Source("first/10000 halfway/file", "y");
    Source("second/file", "x");
    const Tree whole = Snapshot(in);
    const auto abort = [](const xstring&, const generic_error&) { return ErrorAction::Abort; };
    const xstring pause_in = Path(in + "/first/10000 halfway");

    for (const bool cancel : {true, false}) {
        // A loaded machine may not have finished a batch during the pause; a longer one then follows.
        for (std::chrono::milliseconds pause{20};; pause *= 2) {
            const TempDir folder;
            const auto storage = NewStorage(folder / "x");
            // A stored batch names its last file, and the files are walked in the order of their names.
            const std::string first = Path(in + "/first/").native();
            std::string last_stored;
            const auto progress = [&](const xstring& text, int, int overall) {
                EXPECT_EQ(overall, 0) << "The total is not known yet";
                if (text == pause_in)
                    std::this_thread::sleep_for(pause);
                else if (const std::string path = text.native(); path.starts_with(first))
                    last_stored = std::max(last_stored, "first/" + path.substr(first.size()));
                return text != Path(in + "/second");
            };
            const xstring second = cancel ? Path(in + "/second") : Path(dir / "missing");
            EXPECT_THROW(storage->GetRoot().RunAdd({Path(in + "/first"), second}, {{}, abort, progress}),
                         generic_error);
            storage->Close();
            if (last_stored.empty() && pause < std::chrono::seconds(5))
                continue;
            ASSERT_FALSE(last_stored.empty())
                << "No batch was stored during a pause of " << pause.count() << " ms";
            VerifyStorageFile(Path(folder / "x"));
            Tree expected;
            for (const auto& [name, contents] : whole)
                if (name == "first" || (name.starts_with("first/") && name <= last_stored))
                    expected.emplace(name, contents);
            EXPECT_EQ(StoredTree(folder / "x"), expected);
            EXPECT_FALSE(expected.contains("first/19999")) << "Stored whole";
            break;
        }
    }
}

TEST_F(Transfer, ASourceReplacedAfterTheWalkIsNeitherStoredFromElsewhereNorOpened)
{
    WriteFile(dir / "other/f1", "not the source");
    WriteFile(dir / "other/null", "not the source");
    const auto swap_folder_for_link = [&](const char* target) {
        return [&, target] {
            std::filesystem::rename(in + "/tree/dir", dir / "moved");
            std::filesystem::create_directory_symlink(target, in + "/tree/dir");
        };
    };
    const struct {
        const char* name;
        const char* file; ///< In tree/dir.
        std::function<void()> change;
    } cases[] = {
        {"a folder above it becomes a link out of the tree", "f1", swap_folder_for_link("../../other")},
        {"a folder above it becomes a link to the devices", "null", swap_folder_for_link("/dev")},
        {"a folder above it is replaced by another folder", "f1",
         [&] {
             std::filesystem::rename(in + "/tree/dir", dir / "moved");
             std::filesystem::rename(dir / "other", in + "/tree/dir");
         }},
        {"the file is replaced by another file", "f1",
         [&] { std::filesystem::rename(dir / "other/f1", in + "/tree/dir/f1"); }},
        {"the file becomes a link", "f1",
         [&] {
             std::filesystem::remove(in + "/tree/dir/f1");
             std::filesystem::create_symlink(dir / "other/f1", in + "/tree/dir/f1");
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const TempDir folder;
        std::filesystem::remove_all(in);
        std::filesystem::remove_all(dir / "moved");
        WriteFile(dir / "other/f1", "not the source");
        const std::string source = Source(std::string("tree/dir/") + test.file, "the source");
        Source("tree/zz/g", "g");
        const auto storage = NewStorage(folder / "x");
        // The walk lists tree/zz after it has planned tree/dir's file, which waits in a batch unread.
        const auto meanwhile = [&](const xstring& text, int, int) {
            if (text == Path(in + "/tree/zz"))
                test.change();
            return true;
        };
        std::vector<std::string> errors;
        const auto note = [&](const xstring&, const generic_error& error) {
            errors.push_back(error.what());
            return ErrorAction::Continue;
        };
        const AddReport report = storage->GetRoot().RunAdd({Path(in + "/tree")}, {{}, note, meanwhile});
        storage->Close();

        EXPECT_THAT(report.failed, ElementsAre(Path(source)));
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_THAT(errors[0], testing::HasSubstr(velkarn_error("STORAGE.ERR_SOURCE_CHANGED").what()));
        for (const StoredSource& stored : report.stored)
            EXPECT_NE(stored.path, Path(source));
        EXPECT_EQ(StoredTree(folder / "x"), (Tree{{"tree", "<folder>"},
                                                  {"tree/dir", "<folder>"},
                                                  {"tree/zz", "<folder>"},
                                                  {"tree/zz/g", "g"}}));
    }
}

TEST_F(Transfer, AFileIsStoredFromAFolderThatCanBePassedThroughButNotListed)
{
    const std::string file = Source("closed/file", "x");
    // Root may list anything, so it gives up that privilege for the moment.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[2]{};
    ASSERT_EQ(syscall(SYS_capget, &header, capabilities), 0);
    const auto effective = std::exchange(capabilities[0].effective, 0);
    ASSERT_EQ(syscall(SYS_capset, &header, capabilities), 0);
    chmod((in + "/closed").c_str(), 0100);
    std::optional<AddReport> report;
    EXPECT_NO_THROW(report = Store(box, {file}));
    chmod((in + "/closed").c_str(), 0700);
    capabilities[0].effective = effective;
    syscall(SYS_capset, &header, capabilities);
    EXPECT_TRUE(report && report->failed.empty());
    EXPECT_EQ(StoredTree(box), (Tree{{"file", "x"}}));
}

TEST_F(Transfer, ADeepTreeIsStoredWithFewDescriptors)
{
    std::string path = "deep";
    for (int level = 0; level < 400; ++level) {
        Source(path + "/f", std::to_string(level));
        path += "/d";
    }
    const Tree whole = Snapshot(in);
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    const rlimit few{64, usual.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    Store(box, {in + "/deep"});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
    EXPECT_EQ(StoredTree(box), whole);
}

TEST_F(Transfer, AnUpdateBringsInAChangeThatTheTimeDoesNotShow)
{
    const auto set_time = [](const std::string& path, std::int64_t seconds) {
        const timespec times[] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // Not older than the start of the run that stores it: a file system that keeps coarse times gives a
    // second write within its step the same time. A minute ahead, so that no slow run of the cases before
    // overtakes it.
    const std::int64_t unsettled = CurrentTime().seconds + 60;
    const struct {
        const char* name;
        std::int64_t first_time;
        const char* second;
        std::int64_t second_time;
        bool read_again;
        bool compressed = false;
    } cases[] = {
        {"written again within the step", unsettled, "two", unsettled, true},
        {"written again within the step, and compressed since", unsettled, "two", unsettled, true, true},
        {"of another size, with an older time", 1000, "second", 900, true},
        {"of the same size, with an older time", 1000, "two", 900, false},
        {"unchanged", 1000, "one", 1000, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const TempDir folder;
        const std::string file = Source("file", "one");
        set_time(file, test.first_time);
        Store(folder / "x", {file});
        if (test.compressed)
            Reopen(folder / "x", OpenMode::Update)->Compress();

        Source("file", test.second);
        set_time(file, test.second_time);
        const auto storage = Reopen(folder / "x", OpenMode::Update);
        const AddReport report = storage->GetRoot().RunAdd({Path(file)}, {ReplaceIfNewer, {}, {}});
        storage->Close();
        EXPECT_EQ(StoredTree(folder / "x"), (Tree{{"file", test.read_again ? test.second : "one"}}));
        EXPECT_EQ(report.skipped.size(), test.read_again ? 0U : 1U);
    }

    // A file on disk is never replaced by an older stored one, whatever their sizes.
    const std::string file = Source("file", "one");
    set_time(file, 1000);
    Store(box, {file});
    Source("file", "other, longer");
    set_time(file, 1000);
    Reopen(box)->GetRoot().ExtractAll(Path(in + "/.."), {ReplaceIfNewer, {}, {}});
    EXPECT_EQ(ReadFile(file), "other, longer");
}

TEST_F(Transfer, ChosenItemsLandAtTheirPathBelowTheFolder)
{
    for (const char* name : {"a/b/wanted", "a/b/other", "a/c/whole", "top"})
        Source(name, name);
    Store(box, {in});
    const auto storage = Reopen(box);
    IEncryptedDirectory& base = *storage->GetRoot().GetSubdirectory(u"in", IfMissing::Null);
    base.RunExtract({base.GetSubdirectory(u"a/b", IfMissing::Null)->FindFile(u"wanted"),
                     base.GetSubdirectory(u"a/c", IfMissing::Null)},
                    Path(out), {});
    EXPECT_EQ(Snapshot(out), (Tree{{"a", "<folder>"},
                                   {"a/b", "<folder>"},
                                   {"a/b/wanted", "a/b/wanted"},
                                   {"a/c", "<folder>"},
                                   {"a/c/whole", "a/c/whole"}}));
}

TEST_F(Backup, RestoresEverySourceToItsRealPlace)
{
    const std::string documents = GetTargetPath(TARGETS::Documents).native();
    WriteFile(documents + "letter", "dear");
    MakeAwkwardTree(in + "/real/tree");
    ASSERT_EQ(symlink((in + "/real").c_str(), (dir / "way").c_str()), 0);
    const Tree expected = Snapshot(in, Compare::ContentsModesAndTimes);

    // The second source is part of the first, and is stored once.
    const AddReport report =
        Store(box, {dir / "way/tree/", dir / "way/tree/a.txt", documents}, StorageKind::Backup);
    EXPECT_THAT(report.skipped, IsEmpty());
    EXPECT_EQ(report.stored.size(), Snapshot(in + "/real").size() + 2);
    EXPECT_THAT(Reopen(box)->GetTargets(), ElementsAre(3, 34));
    EXPECT_TRUE(ReadStorageProperties(Path(box))->Has(storage_attribute::kBackup));
    const Tree elsewhere = StoredTree(box);
    EXPECT_TRUE(elsewhere.contains("tree/a.txt") && elsewhere.contains("Documents/letter"));

    ASSERT_EQ(rename(in.c_str(), (dir / "moved").c_str()), 0);
    unlink((documents + "letter").c_str());
    EXPECT_TRUE(Reopen(box)->GetRoot().ExtractAll({}, {}, Durability::Synced).complete());
    EXPECT_EQ(Snapshot(in, Compare::ContentsModesAndTimes), expected);
    EXPECT_EQ(ReadFile(documents + "letter"), "dear");
}

TEST_F(Backup, ATargetThatHasNoFolderHereIsNamedAndNothingLandsInTheCurrentFolder)
{
    const std::string file = Source("f", "x");
    const auto storage = NewStorage(box, StorageKind::Backup);
    storage->GetRoot(4).RunAdd({Path(file)}, {});
    storage->Close();

    // Restored in place, as the whole backup and as the target's own folder.
    for (const TargetNumber root : {0, 4}) {
        const TempDir here;
        const std::string before = std::filesystem::current_path();
        std::filesystem::current_path(here.path());
        std::vector<std::string> failures;
        const auto note = [&](const xstring& name, const generic_error& error) {
            failures.push_back((name + u": " + error.message()).native());
            return ErrorAction::Continue;
        };
        std::optional<ExtractReport> in_place;
        EXPECT_NO_THROW(in_place = Reopen(box)->GetRoot(root).ExtractAll({}, {.error = note})) << root;
        std::filesystem::current_path(before);
        EXPECT_THAT(Snapshot(here.path()), IsEmpty());
        EXPECT_THAT(failures, ElementsAre(testing::StartsWith(
                                  "Drive D: " + LookupMessage("STORAGE.ERR_NO_TARGET_FOLDER").native())))
            << root;
        EXPECT_FALSE(in_place && in_place->complete()) << root;
    }

    EXPECT_TRUE(Reopen(box)->GetRoot().ExtractAll(Path(out), {}).complete());
    EXPECT_EQ(Snapshot(out), (Tree{{"f", "x"}}));
}

TEST_F(Backup, RestoresThroughAFolderThatCannotBeListed)
{
    const std::string file = Source("closed/open/file", "x");
    Store(box, {file}, StorageKind::Backup);
    unlink(file.c_str());
    const auto storage = Reopen(box);

    // Root may list anything, so it gives up that privilege for the moment.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[2]{};
    ASSERT_EQ(syscall(SYS_capget, &header, capabilities), 0);
    const auto effective = std::exchange(capabilities[0].effective, 0);
    ASSERT_EQ(syscall(SYS_capset, &header, capabilities), 0);
    chmod((in + "/closed").c_str(), 0100);
    EXPECT_NO_THROW(storage->GetRoot().ExtractAll({}, {}, Durability::Synced));
    chmod((in + "/closed").c_str(), 0700);
    capabilities[0].effective = effective;
    syscall(SYS_capset, &header, capabilities);
    EXPECT_EQ(ReadFile(file), "x");
}

TEST_F(Backup, AFileStaysWithTheTargetThatAlreadyHoldsIt)
{
    const std::string letter = GetTargetPath(TARGETS::Documents).native() + "letter";
    WriteFile(letter, "first");
    Store(box, {getenv("HOME")}, StorageKind::Backup);
    WriteFile(letter, "second");
    Store(box, {letter});
    EXPECT_THAT(Reopen(box)->GetTargets(), ElementsAre(3));
    EXPECT_EQ(StoredTree(box)["home/Documents/letter"], "second");
}

TEST_F(Backup, SourcesOfOneNameStayApartInAFolder)
{
    const std::string letter = GetTargetPath(TARGETS::Documents).native() + "same";
    WriteFile(letter, "1");
    Store(box, {letter, Source("same", "2")}, StorageKind::Backup);
    Tree tree = StoredTree(box);
    EXPECT_EQ(tree["Documents/same"], "1");
    EXPECT_EQ(tree["File System" + in + "/same"], "2");
}

} // namespace
} // namespace velkarn
