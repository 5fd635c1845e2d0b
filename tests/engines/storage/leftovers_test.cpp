#include "fixture.h"

#include "base/temp_files.h"
#include "engines/storage/leftovers.h"
#include "platform/file_io.h"
#include "platform/io_faults.h"
#include "platform/run_mark.h"
#include "support/core/forked.h"
#include "support/prompts/scripted_prompts.h"

#include <filesystem>
#include <thread>

namespace velkarn {
namespace {

using platform::FaultEffect;
using platform::Io;
using platform::IoFault;

constexpr int kRoundsWanted = 30;

/// The names in a folder that look like temporaries of ours.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".velkarn-"))
            names.push_back(entry.path().filename().string());
    return names;
}

// Every run here is a child of its own, as a program run is: a child inherits the run of the process that
// forked it, so this one never makes a temporary, and every kill leaves a run that is gone.
class KilledRuns : public StorageTest {
protected:
    KilledRuns()
    {
        Source("a", "alpha");
        Source("sub/large", Noise(2'200'000));
        Source("sub/c", "gamma");
        Source("next", "next");
    }

    static int Run(const std::function<void()>& body)
    {
        return test::Forked([&] {
                   try {
                       body();
                   } catch (const std::exception& error) {
                       std::fprintf(stderr, "%s\n", error.what());
                       throw;
                   }
                   return 0;
               })
            .wait();
    }

    /// Clears the leftovers of a folder, where the look finds one, and does `swap` at the first call after
    /// that look.
    static void ClearSwappingAfterTheLook(int folder, const std::string& path,
                                          const std::function<void()>& swap)
    {
        std::uint64_t look = 0;
        {
            const IoFault never(Io::Any, UINT64_MAX);
            ASSERT_EQ(FindLeftovers(folder).size(), 1U);
            look = never.calls();
        }
        std::uint64_t calls = 0;
        {
            const platform::IoHook hook([&](Io) {
                if (++calls == look + 1)
                    swap();
                return 0;
            });
            storage::Leftovers leftovers;
            leftovers.Clear(folder, Path(path));
        }
        ASSERT_GT(calls, look);
    }

    /// The calls that the operation makes, undisturbed.
    std::uint64_t CountCalls(const std::function<void()>& operation) const
    {
        const std::string count = dir / "calls";
        EXPECT_EQ(Run([&] {
                      std::uint64_t calls = 0;
                      {
                          const IoFault never(Io::Any, UINT64_MAX);
                          operation();
                          calls = never.calls();
                      }
                      WriteFile(count, std::to_string(calls));
                  }),
                  0);
        return std::stoull(ReadFile(count));
    }

    /// Kills the operation at calls spread over all that it makes, each time after `lay` has laid out what it
    /// starts from; `after` sees what each kill left.
    void KillAtMoments(const std::function<void()>& lay, const std::function<void()>& operation,
                       const std::function<void()>& after) const
    {
        lay();
        const std::uint64_t calls = CountCalls(operation);
        ASSERT_GT(calls, 10U);
        const std::uint64_t step = std::max<std::uint64_t>(1, calls / kRoundsWanted);
        for (std::uint64_t nth = 1; nth < calls && !HasFailure(); nth += step) {
            SCOPED_TRACE(nth);
            lay();
            const int outcome = Run([&] {
                const IoFault fault(Io::Any, nth, FaultEffect::Kill);
                operation();
            });
            // Threads make the count vary a little from run to run.
            if (outcome == 0)
                break;
            EXPECT_EQ(outcome, test::Forked::kKilled);
            after();
        }
    }
};

TEST_F(KilledRuns, WhereFilesCannotBeUnnamedTheNextExtractionLeavesExactlyTheStoredFiles)
{
    const platform::NoUnnamedFiles unnamed_files_unavailable;
    ASSERT_EQ(Run([&] { Store(box, {in + "/a", in + "/sub"}); }), 0);
    // Ours in form, but not of a run: a user's file, and never touched.
    WriteFile(out + "/.velkarn-0123.tmp", "mine");
    const auto extract = [&] { Reopen(box)->GetRoot().ExtractAll(Path(out), {.replace = ReplaceAlways}); };

    Tree expected = Snapshot(in);
    expected.erase("next");
    expected[".velkarn-0123.tmp"] = "mine";
    const std::string told = dir / "told";
    std::size_t rounds_that_left_some = 0;
    KillAtMoments([] {}, extract,
                  [&] {
                      const bool left_some = Temporaries(out).size() > 1;
                      rounds_that_left_some += left_some;
                      ASSERT_EQ(Run([&] {
                                    test::ScriptedPrompts prompts;
                                    extract();
                                    WriteFile(told, std::to_string(prompts.messages.size()));
                                }),
                                0);
                      EXPECT_EQ(Snapshot(out), expected);
                      EXPECT_EQ(ReadFile(told), left_some ? "1" : "0");
                  });
    EXPECT_GT(rounds_that_left_some, 0U);
}

/// Files that replace many others wait in folders of ours: a kill leaves each old file or its successor, and
/// the next run clears those folders.
TEST_F(KilledRuns, AReplacingRunLeavesOldOrNewFilesAndItsParkingFoldersGoWithTheNextRun)
{
    constexpr int kFiles = 400;
    Tree source, old_copies;
    for (int file = 0; file < kFiles; ++file) {
        const std::string name = "many/" + std::to_string(file);
        Source(name, "new " + std::to_string(file));
        source[name] = "new " + std::to_string(file);
        old_copies[name] = "old";
    }
    ASSERT_EQ(Run([&] { Store(box, {in + "/many"}); }), 0);
    const auto lay = [&] {
        std::filesystem::remove_all(out);
        for (const auto& [name, contents] : old_copies)
            WriteFile(out + "/" + name, contents);
    };
    const auto extract = [&] { Reopen(box)->GetRoot().ExtractAll(Path(out), {.replace = ReplaceAlways}); };
    const std::string told = dir / "told";
    std::size_t rounds_that_left_a_folder = 0;
    KillAtMoments(lay, extract, [&] {
        bool left_a_folder = false;
        for (const auto& entry : std::filesystem::directory_iterator(out + "/many"))
            left_a_folder |= entry.is_directory();
        rounds_that_left_a_folder += left_a_folder;
        Tree tree = Snapshot(out);
        std::erase_if(tree,
                      [](const auto& entry) { return entry.first.find(".velkarn-") != std::string::npos; });
        tree.erase("many");
        for (const auto& [name, contents] : old_copies)
            EXPECT_TRUE(tree.at(name) == "old" || tree.at(name) == source.at(name)) << name;
        ASSERT_EQ(Run([&] {
                      test::ScriptedPrompts prompts;
                      extract();
                      xstring text;
                      for (const xstring& message : prompts.messages)
                          text += message;
                      WriteFile(told, text.native());
                  }),
                  0);
        EXPECT_THAT(Temporaries(out), IsEmpty());
        // What was left in a folder of ours is told as left in the folder that the user knows.
        const std::string message = ReadFile(told);
        EXPECT_EQ(message.find(".velkarn-"), std::string::npos) << message;
        if (left_a_folder) {
            EXPECT_NE(message.find(out + "/many"), std::string::npos) << message;
        }
        Tree expected = source;
        expected["many"] = "<folder>";
        EXPECT_EQ(Snapshot(out), expected);
    });
    EXPECT_GT(rounds_that_left_a_folder, 0U);
}

TEST_F(KilledRuns, OnlyTheTemporariesOfRunsThatAreGoneGo)
{
    ASSERT_EQ(Run([&] { Store(box, {in + "/a"}); }), 0);
    MakeDirs(out);
    test::Forked writing([&] {
        WriteFile(out + "/" + MakeOwnTemporaryName(TemporaryContents::Plaintext), "half");
        pause();
        return 0;
    });
    while (Temporaries(out).empty())
        std::this_thread::yield();
    const auto extract = [&] {
        return Run([&] { Reopen(box)->GetRoot().ExtractAll(Path(out), {.replace = ReplaceAlways}); });
    };

    ASSERT_EQ(extract(), 0);
    EXPECT_EQ(Temporaries(out).size(), 1U);
    writing.kill();
    ASSERT_EQ(extract(), 0);
    EXPECT_THAT(Temporaries(out), IsEmpty());
    EXPECT_EQ(Snapshot(out), (Tree{{"a", "alpha"}}));
}

TEST_F(KilledRuns, AFileThatTakesALeftoversNameAfterTheLookStays)
{
    MakeDirs(out);
    const std::string named = dir / "named";
    ASSERT_EQ(Run([&] {
                  const std::string name = MakeOwnTemporaryName(TemporaryContents::Ciphertext);
                  WriteFile(out + "/" + name, "left");
                  WriteFile(named, name);
              }),
              0);
    const std::string leftover = out + "/" + ReadFile(named);
    WriteFile(out + "/mine", "mine");
    const auto folder = platform::OpenFolder(out, Links::Follow);
    ASSERT_TRUE(folder);
    // This run's own mark is on record before anything is counted.
    (void)platform::ThisRunMark();

    // The first call after the look that found the leftover gives its name to the user's own file.
    ClearSwappingAfterTheLook(folder->get(), out, [&] { std::filesystem::rename(out + "/mine", leftover); });
    EXPECT_EQ(ReadFile(leftover), "mine");
}

/// A killed run's folder that gives its name to a link or to a folder of the user's after the look is neither
/// entered nor removed, and what lies in either stays.
TEST_F(KilledRuns, AFolderOfOursSwappedForALinkOrAnotherFolderAfterTheLookIsNotEntered)
{
    const std::string named = dir / "named";
    // A killed run's folder in each place, with a file of that run in it.
    ASSERT_EQ(Run([&] {
                  const std::string folder = MakeOwnTemporaryName(TemporaryContents::Plaintext);
                  const std::string file = MakeOwnTemporaryName(TemporaryContents::Ciphertext);
                  for (const char* place : {"/link", "/folder"})
                      WriteFile(out + place + "/" + folder + "/" + file, "left");
                  WriteFile(named, folder + "/" + file);
              }),
              0);
    const std::string names = ReadFile(named);
    const std::string file = names.substr(names.find('/') + 1);
    // This run's own mark is on record before anything is counted.
    (void)platform::ThisRunMark();
    for (const bool by_a_link : {true, false}) {
        SCOPED_TRACE(by_a_link);
        const std::string place = out + (by_a_link ? "/link" : "/folder");
        const std::string leftover = place + "/" + names.substr(0, names.find('/'));
        // The user's own file, under the name that the killed run's file has.
        WriteFile(place + "/mine/" + file, "mine");
        const auto folder = platform::OpenFolder(place, Links::Follow);
        ASSERT_TRUE(folder);

        ClearSwappingAfterTheLook(folder->get(), place, [&] {
            std::filesystem::rename(leftover, place + "/moved");
            if (by_a_link)
                std::filesystem::create_directory_symlink(place + "/mine", leftover);
            else
                std::filesystem::rename(place + "/mine", leftover);
        });
        EXPECT_EQ(ReadFile(place + "/moved/" + file), "left");
        EXPECT_EQ(ReadFile((by_a_link ? place + "/mine/" : leftover + "/") + file), "mine");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(leftover)));
    }
}

struct KilledOperation {
    const char* name;
    StorageKind kind;
    bool exists_before;
    std::function<void(const std::string& box, const std::string& in)> run;
};

class KilledWrites : public KilledRuns, public testing::WithParamInterface<KilledOperation> {};

TEST_P(KilledWrites, LeaveNoHalfMadeFileHiddenCopyOrDeadBytesAndTheNextRunWorks)
{
    const KilledOperation& operation = GetParam();
    const auto lay = [&] {
        unlink(box.c_str());
        if (operation.exists_before) {
            ASSERT_EQ(Run([&] { Store(box, {in + "/a", in + "/sub"}, operation.kind); }), 0);
        }
    };
    const auto next = [&] { ASSERT_EQ(Run([&] { Store(box, {in + "/next"}, operation.kind); }), 0); };
    // What the next run comes to from the old state and from the new one: a killed run may add nothing more.
    lay();
    next();
    const auto from_old = std::filesystem::file_size(box);
    lay();
    ASSERT_EQ(Run([&] { operation.run(box, in); }), 0);
    next();
    const auto from_new = std::filesystem::file_size(box);
    lay();

    KillAtMoments(
        lay, [&] { operation.run(box, in); },
        [&] {
            if (Exists(box)) {
                VerifyStorageFile(Path(box));
                EXPECT_THAT(StoredTree(box), testing::Contains(testing::Key("a")));
            } else {
                EXPECT_FALSE(operation.exists_before);
            }
            // The next run of the same kind, or an update, clears what the killed one left.
            next();
            EXPECT_THAT(Temporaries(dir.path()), IsEmpty());
            EXPECT_THAT(std::filesystem::file_size(box), testing::AnyOf(from_old, from_new));
            VerifyStorageFile(Path(box));
            EXPECT_EQ(StoredTree(box).at("next"), "next");
        });
}

void CreateAnew(const std::string& box, const std::string& in)
{
    const auto storage = NewStorage(box);
    storage->GetRoot().RunAdd({Path(in + "/a"), Path(in + "/sub")}, {});
    storage->Close();
}

void Replace(const std::string& box, const std::string& in)
{
    const auto storage =
        CreateStorage(Path(box), StorageKind::Container, PasswordKey(), IfExists::Replace, QuickAlgorithms());
    storage->GetRoot().RunAdd({Path(in + "/a"), Path(in + "/sub")}, {});
    storage->Close();
}

void Compress(const std::string& box, const std::string&)
{
    Reopen(box, OpenMode::Update)->Compress();
}

void UpdateBackup(const std::string& box, const std::string& in)
{
    Store(box, {in + "/sub"}, StorageKind::Backup);
}

INSTANTIATE_TEST_SUITE_P(
    , KilledWrites,
    testing::Values(KilledOperation{"Creation", StorageKind::Container, false, CreateAnew},
                    KilledOperation{"Replacement", StorageKind::Container, true, Replace},
                    KilledOperation{"Compression", StorageKind::Container, true, Compress},
                    KilledOperation{"BackupUpdate", StorageKind::Backup, true, UpdateBackup}),
    [](const auto& test) { return test.param.name; });

} // namespace
} // namespace velkarn
