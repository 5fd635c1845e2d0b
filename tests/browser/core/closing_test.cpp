#include "base/file_system.h"
#include "browser/core/unstored_changes.h"
#include "platform/io_faults.h"
#include "shred/shredder.h"
#include "suite/catalogue.h"
#include "suite/options.h"
#include "support/browser/document_test.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

namespace test {
namespace {

class Closing : public DocumentTest {
protected:
    /// Moves three files into a container that already has one of the names, and skips that one.
    void MoveInSkippingOne()
    {
        OpenWith({{"d/b", "old"}});
        WriteTree(dir_ / "in", {{"a", "1"}, {"d/b", "new"}, {"d/c", "3"}});
        dialogs_.selection = {{Path(dir_ / "in/a"), Path(dir_ / "in/d")}, true};
        prompts_.replace_answers = {ReplaceButton::Skip};
        doc_->OnEditEncrypt();
    }
};

TEST_F(Closing, ANewContainerTakesAnAwkwardTreeAndGivesItBack)
{
    MakeAwkwardTree(dir_ / "in/tree");
    ASSERT_TRUE(Open());
    EXPECT_TRUE(doc_->IsModified());
    doc_->AddItems({Path(dir_ / "in/tree")}, Sources::Keep);
    doc_->OnCloseDocument();

    ASSERT_TRUE(Open(true));
    EXPECT_FALSE(doc_->CanEncrypt() || doc_->CanCompress() || doc_->CanEdit(At("tree")));
    dialogs_.decrypt_folder = Path(dir_ / "out");
    doc_->DecryptItems({&At("tree")});
    EXPECT_EQ(Snapshot(dir_ / "out"), Snapshot(dir_ / "in"));
    EXPECT_EQ(prompts_.messages, Names{});
}

TEST_F(Closing, ShredsOnlyWhatWasStored)
{
    MoveInSkippingOne();
    doc_->OnCloseDocument();
    EXPECT_TRUE(WasTold("BROWSER.WARN_NOT_SHREDDED"));
    EXPECT_EQ(StoredFiles(), (Tree{{"a", "1"}, {"d/b", "old"}, {"d/c", "3"}}));
    EXPECT_TRUE(Eventually(
        [&] { return ListDir(Path(dir_ / "in")).size() + ListDir(Path(dir_ / "in/d")).size() == 2; }));
    EXPECT_EQ(ReadFile(dir_ / "in/d/b"), "new");
}

TEST_F(Closing, ASourceWhoseCopyWasDeletedAgainStays)
{
    OpenWith({{"x", ""}});
    WriteFile(dir_ / "a", "only copy");
    doc_->AddItems({Path(dir_ / "a")}, Sources::Shred);
    prompts_.answers = {Answer::Yes};
    doc_->DeleteItems({&At("a")});
    doc_->OnCloseDocument(CloseMode::Quiet);
    EXPECT_EQ(ReadFile(dir_ / "a"), "only copy");
}

TEST_F(Closing, DiscardKeepsTheSourcesAndTheOldContents)
{
    MoveInSkippingOne();
    const Tree sources = Snapshot(dir_ / "in");
    prompts_.answers = {Answer::Cancel, Answer::Ok};
    doc_->OnFileDiscard();
    EXPECT_TRUE(doc_->IsOpen());
    doc_->OnFileDiscard();
    EXPECT_FALSE(doc_->IsOpen());
    EXPECT_EQ(Snapshot(dir_ / "in"), sources);
    EXPECT_EQ(StoredFiles(), (Tree{{"d/b", "old"}}));
}

TEST_F(Closing, AFullDiskKeepsTheChangesOpenForSomeoneWhoIsThereAndNamesThemOtherwise)
{
    const Tree old_contents{{"d/b", "old"}};
    const Tree all_contents{{"a", "1"}, {"d/b", "old"}, {"d/c", "3"}};
    const auto stored_meanwhile = [&] {
        const std::string copy = dir_ / "copy.edc";
        WriteFile(copy, ReadFile(path_));
        Tree tree = StoredTree(copy);
        std::erase_if(tree, [](const auto& entry) { return entry.second == "<folder>"; });
        return tree;
    };
    const struct {
        bool compress;
        CloseMode mode;
    } cases[] = {{false, CloseMode::Ask}, {true, CloseMode::Ask}, {false, CloseMode::Quiet}};
    for (const auto& [compress, mode] : cases) {
        SCOPED_TRACE(testing::Message() << compress << static_cast<int>(mode));
        unlink(path_.c_str());
        DeleteTree(Path(dir_ / "in"));
        MoveInSkippingOne();
        const Tree sources = Snapshot(dir_ / "in");
        {
            // Only the commit's first write: the note of what is lost must find room.
            const platform::IoFault full(platform::Io::Write, 1, platform::FaultEffect::FailOnce, ENOSPC);
            compress ? doc_->OnFileCompress() : doc_->OnCloseDocument(mode);
        }
        EXPECT_EQ(Snapshot(dir_ / "in"), sources);
        if (mode == CloseMode::Quiet) {
            EXPECT_TRUE(WasTold("BROWSER.ERR_CHANGES_DROPPED"));
            EXPECT_FALSE(doc_->IsOpen());
            EXPECT_EQ(StoredFiles(), old_contents);
            const xstring note = TakeUnstoredChangesOfEarlierRuns();
            EXPECT_TRUE(note.contains(Path(path_)) && note.contains(Path(dir_ / "in/a"))) << note;
            EXPECT_EQ(TakeUnstoredChangesOfEarlierRuns(), xstring());
            continue;
        }
        EXPECT_TRUE(WasTold("BROWSER.ERR_NOTHING_STORED"));
        ASSERT_TRUE(doc_->IsOpen());
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_EQ(doc_->GetStatistics().files, 3U);
        EXPECT_NO_THROW(At("d/c"));
        EXPECT_EQ(stored_meanwhile(), old_contents);

        // With room again, the same close stores everything and shreds what was moved in.
        compress ? doc_->OnFileCompress() : doc_->OnCloseDocument(mode);
        EXPECT_TRUE(WasTold("BROWSER.WARN_NOT_SHREDDED"));
        EXPECT_FALSE(doc_->IsOpen());
        EXPECT_EQ(StoredFiles(), all_contents);
        EXPECT_TRUE(Eventually([&] { return !Exists(dir_ / "in/a") && !Exists(dir_ / "in/d/c"); }));
        EXPECT_EQ(TakeUnstoredChangesOfEarlierRuns(), xstring());
    }
}

TEST_F(Closing, ChangesThatEndWithTheProgramAreNamedOnce)
{
    OpenWith({{"x", "1"}});
    doc_.reset();
    EXPECT_EQ(TakeUnstoredChangesOfEarlierRuns(), xstring());

    ASSERT_TRUE(Open());
    WriteFile(dir_ / "a", "2");
    doc_->AddItems({Path(dir_ / "a")}, Sources::Shred);
    doc_->RecordChangesAsLost(u"ended");
    doc_.reset();
    const xstring note = TakeUnstoredChangesOfEarlierRuns();
    EXPECT_TRUE(note.contains(Path(path_)) && note.contains(u"ended") && note.contains(Path(dir_ / "a")))
        << note;
    EXPECT_EQ(note.find(Path(path_), note.find(Path(path_)) + 1), xstring::npos);
    EXPECT_EQ(StoredFiles(), (Tree{{"x", "1"}}));
    EXPECT_TRUE(Exists(dir_ / "a"));
}

TEST_F(Closing, DamageIsFoundBeforeShreddingEvenWithVerificationOff)
{
    SetBooleanOption(BooleanOption::VerifyAfterEncryption, false);
    OpenWith({{"big", Noise(100'000)}});
    WriteFile(dir_ / "a", "1");
    doc_->AddItems({Path(dir_ / "a")}, Sources::Shred);
    FlipByte(path_, 50'000);
    doc_->OnCloseDocument();
    EXPECT_EQ(prompts_.messages.size(), 1U);
    EXPECT_TRUE(Exists(dir_ / "a"));
    SetBooleanOption(BooleanOption::VerifyAfterEncryption, true);
}

TEST_F(Closing, DeletionsAndErrorsAreAskedAboutOrSettledQuietly)
{
    const struct {
        bool error;
        CloseMode mode;
        std::deque<Answer> answers;
        bool committed;
    } cases[] = {
        {false, CloseMode::Ask, {Answer::No}, false},
        {false, CloseMode::Ask, {Answer::Yes}, true},
        {false, CloseMode::Quiet, {}, true},
        {true, CloseMode::Ask, {Answer::Yes, Answer::No}, false},
        {true, CloseMode::Ask, {Answer::Yes, Answer::Yes}, true},
        {true, CloseMode::Quiet, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        OpenWith({{"a", "1"}, {"b", "2"}});
        prompts_.answers = {Answer::Yes};
        doc_->DeleteItems({&At("a")});
        prompts_.error_answers = {ErrorAnswer::Ignore};
        if (c.error)
            doc_->AddItems({Path(dir_ / "missing")}, Sources::Keep);
        prompts_.answers = c.answers;
        doc_->OnCloseDocument(c.mode);
        EXPECT_TRUE(prompts_.answers.empty() && prompts_.messages.empty());
        EXPECT_EQ(StoredFiles().contains("a"), !c.committed);
    }
}

TEST_F(Closing, AfterErrorsWhatWasStoredStaysAndOnlyWhatWasQueuedIsShredded)
{
    // Yes to storing the changes and No to shredding; nobody there answers the same.
    const struct {
        CloseMode mode;
        std::deque<Answer> answers;
    } cases[] = {{CloseMode::Ask, {Answer::Yes, Answer::No}}, {CloseMode::Quiet, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        WriteFile(dir_ / "queued", "1");
        AsyncShredder().Enqueue(Path(dir_ / "queued"));
        OpenWith({{"x", ""}});
        WriteFile(dir_ / "a", "only copy");
        prompts_.error_answers = {ErrorAnswer::Ignore};
        doc_->AddItems({Path(dir_ / "a"), Path(dir_ / "missing")}, Sources::Shred);
        prompts_.answers = c.answers;
        doc_->OnCloseDocument(c.mode);
        EXPECT_TRUE(prompts_.answers.empty());
        EXPECT_TRUE(Eventually([&] { return !Exists(dir_ / "queued"); }));
        EXPECT_EQ(ReadFile(dir_ / "a"), "only copy");
        EXPECT_EQ(StoredFiles(), (Tree{{"a", "only copy"}, {"x", ""}}));
    }
}

TEST_F(Closing, IgnoreAllIsFollowedByAListOfWhatWasLeftOut)
{
    OpenWith({{"a", "1"}, {"b", "2"}, {"d/c", "3"}});
    dialogs_.decrypt_folder = Path(dir_ / "out");
    MakeDirs(dir_ / "out");
    prompts_.error_answers = {ErrorAnswer::IgnoreAll};
    {
        const platform::IoHook refuse(
            [](platform::Io kind) { return kind == platform::Io::Create ? EACCES : 0; });
        doc_->DecryptItems({&At("a"), &At("b"), &At("d")});
    }
    // Asked once; the folder d could not be made, so its file was not tried.
    ASSERT_EQ(prompts_.errors.size(), 1U);
    ASSERT_EQ(prompts_.messages.size(), 1U);
    const std::string told = prompts_.messages[0].native();
    EXPECT_THAT(told, testing::StartsWith(GetMessageText("ZAD.IGNORED_ALL").native()));
    for (const char* name : {"/out/a\n", "/out/b", "/out/d\n"})
        EXPECT_THAT(told, testing::HasSubstr(name));
}

TEST_F(Closing, TheShredQuestionFindsTheChangesStored)
{
    // The title and the open list follow IsModified: they must not say "modified" beside this question.
    class Watching final : public ScriptedPrompts {
    public:
        explicit Watching(const CBrowserDoc& document) : document_(document) {}
        std::vector<bool> modified;

        Answer AskQuestion(const xstring& title, const xstring& text, Choices choices,
                           Severity severity) override
        {
            if (text == GetMessageText("BROWSER.WARN_ERRORS_SHRED"))
                modified.push_back(document_.IsModified());
            return ScriptedPrompts::AskQuestion(title, text, choices, severity);
        }

    private:
        const CBrowserDoc& document_;
    };
    OpenWith({{"x", ""}});
    Watching watching(*doc_);
    WriteFile(dir_ / "a", "only copy");
    watching.error_answers = {ErrorAnswer::Ignore};
    doc_->AddItems({Path(dir_ / "a"), Path(dir_ / "missing")}, Sources::Shred);
    ASSERT_TRUE(doc_->IsModified());
    watching.answers = {Answer::Yes, Answer::No};
    doc_->OnCloseDocument(CloseMode::Ask);
    EXPECT_EQ(watching.modified, std::vector{false});
}

TEST_F(Closing, DeletedFilesCanBeDecryptedUntilCompress)
{
    const std::string big = Noise(200'000);
    OpenWith({{"d/big", big}, {"d/note.txt", "n"}, {"b", "2"}});
    EXPECT_FALSE(doc_->CanShowDeleted());
    prompts_.answers = {Answer::Yes, Answer::Yes};
    doc_->SetCurrentFolder(*At("d").AsFolder());
    doc_->DeleteItems({&At("d")});
    EXPECT_EQ(doc_->current_folder(), &Root());
    doc_->OnCloseDocument();

    ASSERT_TRUE(Open() && doc_->CanShowDeleted());
    doc_->OnViewShowDeleted();
    doc_->OnViewShowDeleted();
    dialogs_.filter = {.criteria = {}, .refilter = true};
    dialogs_.filter->criteria.masks = ParseMasks("big");
    doc_->OnViewFilter();
    ASSERT_EQ(doc_->results().size(), 1U);
    EXPECT_TRUE(!doc_->IsNormalMode() && doc_->ResultsAreDeleted());
    dialogs_.decrypt_folder = Path(dir_ / "out");
    doc_->DecryptScatteredItems({doc_->results().front()});
    EXPECT_EQ(ReadFile(dir_ / "out/big"), big);

    doc_->OnFileCompress();
    EXPECT_LT(FileSize(Path(path_)), 10'000U);
    EXPECT_EQ(StoredFiles(), (Tree{{"b", "2"}}));
}

TEST_F(Closing, AFileThatCannotBeOpenedGivesOneBox)
{
    OpenWith({{"a", Noise(5000)}});
    doc_.reset();
    const std::string whole = ReadFile(path_);
    for (const std::string& contents : {std::string("plain text"), whole.substr(0, whole.size() / 2)}) {
        WriteFile(path_, contents);
        EXPECT_FALSE(Open());
        EXPECT_EQ(std::exchange(prompts_.messages, {}).size(), 1U);
        EXPECT_EQ(prompts_.open_windows, 0);
        EXPECT_EQ(ReadFile(path_), contents);
    }
}

} // namespace
} // namespace test
