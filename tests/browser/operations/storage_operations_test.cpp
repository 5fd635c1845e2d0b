#include "base/file_system.h"
#include "browser/operations/storage_operations.h"
#include "components/hash.h"
#include "engines/engines.h"
#include "keys/key_cache.h"
#include "platform/io_faults.h"
#include "suite/options.h"
#include "support/browser/document_test.h"
#include "support/core/process.h"
#include "support/keys/scripted_key_prompts.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Key;

class StorageOperations : public testing::Test {
protected:
    StorageOperations()
    {
        RegisterEngines();
        SetIntegerOption(IntegerOption::HashScheme, hash_scheme::kPlain);
        keys_.AddPassword(kPassword);
    }

    Names Paths(std::initializer_list<const char*> names) const
    {
        Names paths;
        for (const char* name : names)
            paths.push_back(Path(dir_ / name));
        return paths;
    }
    OperationResult Encrypt(std::initializer_list<const char*> names)
    {
        return EncryptPaths(Paths(names), Path(dir_.path()), context_);
    }
    OperationResult BackUp(std::initializer_list<const char*> names)
    {
        return BackUpPaths(Paths(names), Path(dir_.path()), context_);
    }
    OperationResult Decrypt(std::initializer_list<const char*> names)
    {
        return DecryptContainers(Paths(names), Path(dir_.path()), context_);
    }
    void MakeContainer(const char* name, const Tree& tree)
    {
        const TempDir sources;
        WriteTree(sources.path(), tree);
        std::vector<std::string> paths;
        for (const auto& [file, contents] : tree)
            paths.push_back(sources / file);
        Store(dir_ / name, paths);
    }
    /// Once the shredder has finished, the folder holds just these.
    testing::AssertionResult Leaves(const Names& wanted) const
    {
        Names names;
        const bool reached = Eventually([&] {
            names.clear();
            for (const DirEntry& entry : ListDir(Path(dir_.path())))
                names.push_back(entry.name);
            return names == wanted;
        });
        return testing::AssertionResult(reached) << testing::PrintToString(names);
    }
    Tree Disk() const { return Snapshot(dir_.path()); }

    TempDir dir_;
    ScriptedPrompts prompts_;
    ScriptedKeyPrompts keys_;
    OperationContext context_{.ask_name = [](const xstring&, StorageKind) { return xstring(u"All"); }};
};

TEST_F(StorageOperations, EncryptShredsItsSourcesAndDecryptBringsThemBack)
{
    WriteTree(dir_.path(), {{"d/README", "1"},
                            {"d/.hidden", "2"},
                            {"d/a.txt", "3"},
                            {"d/A.txt", "4"},
                            {"d/sub/b\\\xFF", "5"},
                            {"x", "6"},
                            {"y.z", Noise(300'000)}});
    const Tree before = Disk();
    EXPECT_THAT(Encrypt({"d", "x", "y.z"}).warnings, IsEmpty());
    ASSERT_TRUE(Leaves({"All.edc"}));
    EXPECT_EQ(GetStringOption(StringOption::CombinedName), "All");

    keys_.AddPassword(kPassword);
    Decrypt({"All.edc"});
    EXPECT_EQ(Disk(), before);
    EXPECT_EQ(prompts_.open_windows, 0);
}

TEST_F(StorageOperations, SeparateContainersShareOneKeyAndTouchNoNeighbour)
{
    SetBooleanOption(BooleanOption::CombineFiles, false);
    WriteTree(dir_.path(), {{"*", "1"}, {"a.b.txt", "2"}, {".bashrc", "3"}, {"other", "4"}});
    Encrypt({"*", "a.b.txt", ".bashrc"});
    EXPECT_TRUE(Leaves({"*.edc", ".bashrc.edc", "a.b.edc", "other"}));
    EXPECT_EQ(StoredTree(dir_ / ".bashrc.edc"), (Tree{{".bashrc", "3"}}));

    SetBooleanOption(BooleanOption::DoubleExtensions, true);
    SetBooleanOption(BooleanOption::KeepSourceFiles, true);
    WriteFile(dir_ / "c.txt", "5");
    keys_.AddPassword(kPassword);
    Encrypt({"c.txt"});
    EXPECT_TRUE(Leaves({"*.edc", ".bashrc.edc", "a.b.edc", "c.txt", "c.txt.edc", "other"}));
}

TEST_F(StorageOperations, NeverReplacesASourceAFolderOrItsOwnContainer)
{
    SetBooleanOption(BooleanOption::CombineFiles, false);
    WriteTree(dir_.path(),
              {{"a.txt", "1"}, {"a.doc", "2"}, {"x.edc", "plain"}, {"f", "3"}, {"f.edc/in", "4"}});
    prompts_.replace_answers = {ReplaceButton::Versioned, ReplaceButton::Rename, ReplaceButton::Rename,
                                ReplaceButton::Versioned};
    prompts_.new_names = {u"a.edc", u"y.edc"};
    Encrypt({"a.txt", "a.doc", "x.edc", "f"});

    ASSERT_EQ(prompts_.replace_questions.size(), 4);
    for (const ReplaceQuestion& question : prompts_.replace_questions)
        EXPECT_THAT(question.buttons, testing::Not(testing::Contains(ReplaceButton::Replace)));
    ASSERT_TRUE(Leaves({"a (2).edc", "a.edc", "f (2).edc", "f.edc", "y.edc"}));
    EXPECT_EQ(StoredTree(dir_ / "a.edc"), (Tree{{"a.txt", "1"}}));
    EXPECT_EQ(StoredTree(dir_ / "y.edc"), (Tree{{"x.edc", "plain"}}));
}

TEST_F(StorageOperations, CancelHalfWayShredsNothing)
{
    SetBooleanOption(BooleanOption::CombineFiles, false);
    WriteTree(dir_.path(), {{"a", "1"}, {"b", "2"}, {"b.edc", "3"}});
    prompts_.replace_answers = {ReplaceButton::Cancel};
    EXPECT_THROW(Encrypt({"a", "b"}), user_abort);
    EXPECT_THAT(Disk(), ElementsAre(Key("a"), Key("a.edc"), Key("b"), Key("b.edc")));
}

TEST_F(StorageOperations, WhatWasNotStoredStaysAndIsReported)
{
    WriteTree(dir_.path(), {{"d/file", "1"}});
    ASSERT_EQ(mkfifo((dir_ / "d/pipe").c_str(), 0600), 0);
    EXPECT_THAT(Join(Encrypt({"d"}).warnings, u"\n").native(), HasSubstr("d/pipe"));
    EXPECT_TRUE(Eventually([&] { return ListDir(Path(dir_ / "d")).size() == 1; }));
    EXPECT_TRUE(Exists(dir_ / "d/pipe"));
}

TEST_F(StorageOperations, ReplaceKeepsTheOldContainerUntilTheNewOneIsSound)
{
    SetBooleanOption(BooleanOption::KeepSourceFiles, true);
    MakeContainer("a.edc", {{"old", "1"}});
    WriteFile(dir_ / "a.txt", "2");
    const Tree before = Disk();
    const auto replace = [&](bool give_key) {
        prompts_.replace_answers = {ReplaceButton::Replace};
        keys_.answers.clear();
        give_key ? keys_.AddPassword(kPassword) : keys_.AddCancel();
        Encrypt({"a.txt"});
    };

    EXPECT_THROW(replace(false), user_abort);
    EXPECT_THAT(keys_.questions.back().subject.native(), HasSubstr("a.edc"));
    context_.is_open = [](const xstring&) { return true; };
    EXPECT_THROW(replace(true), generic_error);
    context_.is_open = {};
    {
        const StorageAgentPtr elsewhere = Reopen(dir_ / "a.edc", OpenMode::Update);
        EXPECT_THROW(replace(true), generic_error);
    }
    ASSERT_EQ(Disk(), before);

    // Whichever write fails, one whole container is left and nothing else.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool fired;
        {
            const platform::IoFault fault(platform::Io::Changes, n, platform::FaultEffect::FailOnce, EIO);
            try {
                replace(true);
            } catch (const generic_error&) {
            }
            fired = fault.fired();
        }
        ASSERT_THAT(Disk(), ElementsAre(Key("a.edc"), Key("a.txt")));
        ASSERT_THAT(StoredTree(dir_ / "a.edc"), ElementsAre(Key(testing::AnyOf("old", "a.txt"))));
        if (!fired)
            break;
    }
    EXPECT_EQ(StoredTree(dir_ / "a.edc"), (Tree{{"a.txt", "2"}}));
}

TEST_F(StorageOperations, DecryptKeepsAContainerWithSkippedFilesAndAsksForTheKeyOnce)
{
    MakeContainer("1.edc", {{"a", "stored"}, {"b", "2"}});
    MakeContainer("2.edc", {{"c", "3"}});
    WriteFile(dir_ / "a", "mine");
    prompts_.replace_answers = {ReplaceButton::Skip};
    EXPECT_EQ(Decrypt({"1.edc", "2.edc"}).warnings.size(), 1);
    EXPECT_THAT(Disk(), ElementsAre(Key("1.edc"), testing::Pair("a", "mine"), Key("b"), Key("c")));
}

TEST_F(StorageOperations, DecryptLeavesAContainerThatAnotherProgramIsChanging)
{
    MakeContainer("1.edc", {{"a", "1"}});
    const StorageAgentPtr elsewhere = Reopen(dir_ / "1.edc", OpenMode::Update);
    EXPECT_EQ(Decrypt({"1.edc"}).warnings.size(), 1);
    EXPECT_TRUE(Exists(dir_ / "1.edc"));
}

TEST_F(StorageOperations, DecryptRefusesAnOpenContainerAndRemembersKeysOnlyInTheCache)
{
    SetBooleanOption(BooleanOption::KeepContainer, true);
    MakeContainer("1.edc", {});
    context_.is_open = [](const xstring&) { return true; };
    EXPECT_THROW(Decrypt({"1.edc"}), generic_error);
    EXPECT_THAT(keys_.questions, IsEmpty());

    context_.is_open = {};
    Decrypt({"1.edc"});
    KeyCache cache;
    context_.key_cache = &cache;
    keys_.AddPassword(kPassword);
    Decrypt({"1.edc"});
    Decrypt({"1.edc"});
    EXPECT_EQ(keys_.questions.size(), 2);
}

TEST_F(StorageOperations, BackupUpdatesWithoutAQuestionRestoresInPlaceAndVerifies)
{
    KeyCache cache;
    context_.key_cache = &cache;
    WriteTree(dir_.path(), {{"d/changing", "old"}, {"d/large", Noise(200'000)}});
    // Long before the run: a file that changed within a step of its clock is stored again to be sure.
    MakeOld(dir_ / "d/changing");
    MakeOld(dir_ / "d/large");
    BackUp({"d"});
    const auto first_size = FileSize(Path(dir_ / "d.ebk"));
    WriteFile(dir_ / "d/changing", "new");
    BackUp({"d"});
    EXPECT_LT(FileSize(Path(dir_ / "d.ebk")), first_size * 3 / 2);
    const Tree before = Disk();

    DeleteTree(Path(dir_ / "d"));
    RestoreBackups(Paths({"d.ebk"}), context_);
    EXPECT_EQ(Disk(), before);

    WriteFile(dir_ / "damaged.ebk", ReadFile(dir_ / "d.ebk"));
    FlipByte(dir_ / "damaged.ebk", 100'000);
    const OperationResult verified = VerifyStorages(Paths({"damaged.ebk", "d/large", "d.ebk"}));
    EXPECT_EQ(verified.storages, Paths({"d.ebk"}));
    ASSERT_EQ(verified.warnings.size(), 2);
    EXPECT_THAT(verified.warnings[0].native(), HasSubstr("damaged.ebk"));
}

TEST_F(StorageOperations, BackupDoesNotTakeAnotherKindOfFileForItsOwn)
{
    MakeContainer("d.ebk", {{"a", "1"}});
    WriteFile(dir_ / "d", "2");
    prompts_.replace_answers = {ReplaceButton::Versioned};
    EXPECT_EQ(BackUp({"d"}).storages, Paths({"d (2).ebk"}));
    EXPECT_EQ(StoredTree(dir_ / "d.ebk"), (Tree{{"a", "1"}}));
}

} // namespace
} // namespace test
