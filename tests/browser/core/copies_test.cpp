// Decrypted copies: for editors, the clipboard and drags.

#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/editor/view_files.h"
#include "browser/core/file_data_source.h"
#include "browser/core/plaintext_folder.h"
#include "browser/core/unstored_changes.h"
#include "platform/io_faults.h"
#include "suite/catalogue.h"
#include "suite/folders.h"
#include "support/browser/document_test.h"
#include "support/core/environment.h"
#include "support/core/process.h"
#include "ui/file_clipboard.h"

#include <QMimeData>

#include <deque>
#include <thread>

#include <sys/stat.h>

namespace test {
namespace {

class Copies : public DocumentTest, protected EditorDialogs {
protected:
    Copies() { InstallEditor("printf ' edited %s' $(stat -c %a \"$1\") >> \"$1\""); }

    std::optional<DesktopEntry> ChooseProgram(const xstring&) override { return std::nullopt; }
    /// As a user who, once the editors seem to have handed off, waits until `done` before pressing Done.
    void WaitForEditors(const std::function<EditorsState()>& state) override
    {
        std::this_thread::sleep_for(first_look_after_);
        EXPECT_TRUE(Eventually([&] { return (ended_ = state()) != EditorsState::Running; }));
        if (ended_ == EditorsState::HandedOff) {
            EXPECT_TRUE(done_ && Eventually(done_));
        }
    }
    ReencryptAnswer AskToReencrypt(bool) override
    {
        if (while_asked_)
            while_asked_();
        if (answers_.empty())
            return answer_;
        const ReencryptAnswer next = answers_.front();
        answers_.pop_front();
        return next;
    }

    CEncryptedFile* File(const xstring& path) { return At(path).AsFile(); }
    bool CopiesGo()
    {
        return Eventually([&] { return IsDirEmpty(Path(temporary_.path())); });
    }
    bool CopiesHold(const std::string& contents)
    {
        const Tree left = Snapshot(temporary_.path());
        return std::ranges::count(left, contents, &Tree::value_type::second) == 1;
    }

    /// The first answers; then always `answer_`.
    std::deque<ReencryptAnswer> answers_;
    ReencryptAnswer answer_ = ReencryptAnswer::Yes;
    EditorsState ended_ = EditorsState::Running;
    std::function<bool()> done_;
    std::function<void()> while_asked_;
    std::chrono::seconds first_look_after_{0};
    TempDir temporary_;
    ScopedVariable temporary_variable_{"TMPDIR", temporary_.path()};
};

TEST_F(Copies, OnlyTheEditedOneOfTwoNamesakesChangesAndItKeepsItsMode)
{
    WriteTree(dir_ / "in", {{"a/$(x) y.txt", "one"}, {"b/$(x) y.txt", "two"}});
    chmod((dir_ / "in/b/$(x) y.txt").c_str(), 0755);
    Store(path_, {dir_ / "in/a", dir_ / "in/b"});
    ASSERT_TRUE(Open());
    CEncryptedFile* second = File("b/$(x) y.txt");
    ViewFiles(*this, {File("a/$(x) y.txt"), second}, ViewMode::Chosen, second);
    EXPECT_EQ(second->engine_item().GetAttributes() & item_attribute::kPermissions, 0755U);
    doc_->OnCloseDocument();
    EXPECT_TRUE(CopiesGo());
    EXPECT_EQ(StoredFiles(), (Tree{{"a/$(x) y.txt", "one"}, {"b/$(x) y.txt", "two edited 600"}}));
}

TEST_F(Copies, ViewAllStoresEveryEditAndNoDropsThem)
{
    OpenWith({{"a.txt", "a"}, {"b.txt", "b"}});
    for (const ReencryptAnswer answer : {ReencryptAnswer::No, ReencryptAnswer::Yes}) {
        answer_ = answer;
        ViewFiles(*this, {File("a.txt"), File("b.txt")}, ViewMode::All);
    }
    doc_->OnCloseDocument();
    EXPECT_TRUE(CopiesGo());
    EXPECT_EQ(StoredFiles(), (Tree{{"a.txt", "a edited 600"}, {"b.txt", "b edited 600"}}));
}

TEST_F(Copies, AnEditorThatHandsTheFileOnKeepsTheCopiesUntilTheUserIsDone)
{
    // Like a program that passes the file to a copy of itself that already runs, and ends.
    InstallEditor("(sleep 1; printf ' saved later' >> \"$1\") >/dev/null 2>&1 &");
    OpenWith({{"a.txt", "a"}, {"b.txt", "b"}});
    done_ = [&] { return CopiesHold("a saved later") && CopiesHold("b saved later"); };
    ViewFiles(*this, {File("a.txt"), File("b.txt")}, ViewMode::All);
    EXPECT_EQ(ended_, EditorsState::HandedOff);
    doc_->OnCloseDocument();
    EXPECT_TRUE(CopiesGo());
    EXPECT_EQ(StoredFiles(), (Tree{{"a.txt", "a saved later"}, {"b.txt", "b saved later"}}));
}

TEST_F(Copies, AnEditorFoundEndedOnlyLateMayHaveHandedTheFileOnWhateverTheCopyHolds)
{
    // The others of a selection are decrypted, or an error box is read, before the first look. By then the
    // program that took the file over has saved once, and it saves again later.
    first_look_after_ = kHandOffTime + std::chrono::seconds(1);
    InstallEditor("(sleep 1; printf ' saved' >> \"$1\"; sleep " + std::to_string(first_look_after_.count()) +
                  "; printf ' again' >> \"$1\") >/dev/null 2>&1 &");
    OpenWith({{"a.txt", "a"}, {"b.txt", "b"}});
    done_ = [&] { return CopiesHold("a saved again"); };
    ViewFiles(*this, {File("a.txt"), File("b.txt")}, ViewMode::Chosen);
    EXPECT_EQ(ended_, EditorsState::HandedOff);
    doc_->OnCloseDocument();
    EXPECT_TRUE(CopiesGo());
    EXPECT_EQ(StoredFiles(), (Tree{{"a.txt", "a saved again"}, {"b.txt", "b"}}));
}

TEST_F(Copies, AnEditorThatStaysOpenEndsTheCycleWhenItEndsEvenWithoutAChange)
{
    InstallEditor("sleep " + std::to_string(kHandOffTime.count() + 1));
    OpenWith({{"a.txt", "a"}});
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    EXPECT_EQ(ended_, EditorsState::Finished);
    EXPECT_TRUE(CopiesGo());
}

TEST_F(Copies, RenameChecksTheNameAndKeepsAnEditThatWasNotStored)
{
    OpenWith({{"a.txt", "a"}});
    answer_ = ReencryptAnswer::Rename;
    dialogs_.names = {"../out", "new.txt"};
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    EXPECT_TRUE(WasTold("BROWSER.ERR_INVALID_CHARS"));

    dialogs_.names = {"new.txt"};
    prompts_.replace_answers = {ReplaceButton::Skip};
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    EXPECT_TRUE(WasTold("BROWSER.ERR_NOT_REENCRYPTED"));
    prompts_.answers = {Answer::Yes};
    doc_->OnCloseDocument();
    EXPECT_EQ(StoredFiles(), (Tree{{"a.txt", "a"}, {"new.txt", "a edited 600"}}));
    // The stored one goes with the commit, the other stays.
    EXPECT_TRUE(Eventually([&] { return ListDir(Path(temporary_.path())).size() == 1; }));
    EXPECT_TRUE(CopiesHold("a edited 600"));
}

TEST_F(Copies, ANewNameNotGivenAsksAgainRatherThanShredTheEdit)
{
    // As when the prompt for the name is closed by the program, which ends or locks: Yes comes third.
    OpenWith({{"a.txt", "a"}});
    answers_ = {ReencryptAnswer::Rename, ReencryptAnswer::Rename};
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    EXPECT_TRUE(answers_.empty());
    doc_->OnCloseDocument();
    EXPECT_TRUE(CopiesGo());
    EXPECT_EQ(StoredFiles(), (Tree{{"a.txt", "a edited 600"}}));
}

TEST_F(Copies, AnEditStaysInItsCopyUntilACommitHasStoredIt)
{
    OpenWith({{"a.txt", "a"}});
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    EXPECT_TRUE(CopiesHold("a edited 600"));
    // Someone who is there keeps the document; with nobody there it closes without the edit.
    for (const CloseMode mode : {CloseMode::Ask, CloseMode::Quiet}) {
        const platform::IoFault full(platform::Io::Write, 1, platform::FaultEffect::FailOnce, ENOSPC);
        doc_->OnCloseDocument(mode);
        EXPECT_EQ(doc_->IsOpen(), mode == CloseMode::Ask);
        EXPECT_TRUE(CopiesHold("a edited 600"));
    }
    EXPECT_EQ(StoredFiles(), (Tree{{"a.txt", "a"}}));
    EXPECT_TRUE(
        TakeUnstoredChangesOfEarlierRuns().contains(GetMessageText("BROWSER.CHANGES_LOST_EDITED", 1U)));

    // The next start names the copy rather than shred it.
    ASSERT_EQ(EndRecordedRun(), 1);
    std::vector<PlaintextRecord> kept = ShredFoldersOfEndedRuns();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].holds_edits());
    EXPECT_TRUE(CopiesHold("a edited 600"));
}

TEST_F(Copies, ARunThatEndsWhileAskedAboutAChangeLeavesItForTheNextStartToName)
{
    OpenWith({{"a.txt", "a"}});
    std::vector<PlaintextRecord> kept;
    while_asked_ = [&] {
        ASSERT_EQ(EndRecordedRun(), 1);
        kept = ShredFoldersOfEndedRuns();
    };
    answer_ = ReencryptAnswer::No;
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].holds_edits());
    ShredRecordedFolder(kept[0]);
    EXPECT_TRUE(CopiesGo());
    EXPECT_EQ(PlaintextRecords(), Names{});
}

TEST_F(Copies, AnEditOfAReadOnlyDocumentIsShreddedOnlyWithConsent)
{
    OpenWith({{"a.txt", "a"}});
    ASSERT_TRUE(Open(true));
    prompts_.answers = {Answer::Yes, Answer::No};
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    EXPECT_TRUE(CopiesGo());
    WriteFile(dir_ / "bin/xdg-open", "#!/bin/sh\n");
    chmod((dir_ / "bin/xdg-open").c_str(), 0755);
    const ScopedVariable path("PATH", dir_ / "bin:/usr/bin:/bin");
    ViewFiles(*this, {File("a.txt")}, ViewMode::Chosen);
    EXPECT_TRUE(CopiesHold("a edited 600"));
    // On record as holding changes, for the start after this run.
    ASSERT_EQ(EndRecordedRun(), 1);
    std::vector<PlaintextRecord> kept = ShredFoldersOfEndedRuns();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].holds_edits());
    EXPECT_TRUE(CopiesHold("a edited 600"));
}

TEST_F(Copies, TheFoldersOfARunThatEndedAreShreddedAtTheNextStartSaveThoseHoldingChanges)
{
    OpenWith({{"a.txt", "a"}, {"b.txt", "b"}});
    doc_->DecryptForTransfer({&File("a.txt")->engine_item()}, false);
    PlaintextFolder kept;
    EXPECT_EQ(PlaintextRecords().size(), 2u) << "on record before its first byte";
    kept.Receive(doc_->storage(), {&File("b.txt")->engine_item()}, {});
    kept.Keep();

    ASSERT_EQ(EndRecordedRun(), 2);
    std::vector<PlaintextRecord> left = ShredFoldersOfEndedRuns();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].holds_edits());
    EXPECT_EQ(left[0].folder(), kept.path());
    const std::string name(GetFileName(kept.path()).native());
    EXPECT_TRUE(Eventually([&] {
        return Snapshot(temporary_.path()) == Tree{{name, "<folder>"}, {name + "/b.txt", "b"}};
    }));
    EXPECT_TRUE(ShredFoldersOfEndedRuns().empty()) << "now on record as this run's";
    EXPECT_EQ(PlaintextRecords().size(), 1u);
    ShredRecordedFolder(left[0]);
    EXPECT_TRUE(CopiesGo());
    EXPECT_EQ(PlaintextRecords(), Names{});
}

TEST_F(Copies, ACopySavedAfterItsRunEndedIsNamedRatherThanShredded)
{
    // As when the Browser is killed while the copies stay open in their programs, and one of them saves.
    OpenWith({{"a.txt", "a"}, {"b.txt", "b"}});
    const std::vector<xstring> untouched = doc_->DecryptForTransfer({&File("a.txt")->engine_item()}, false);
    PlaintextFolder open_in_a_program;
    const std::vector<xstring> saved =
        open_in_a_program.Receive(doc_->storage(), {&File("b.txt")->engine_item()}, {});
    ASSERT_EQ(saved.size(), 1u);
    WriteFile(saved[0].native(), "b edited after the end");

    ASSERT_EQ(EndRecordedRun(), 2);
    std::vector<PlaintextRecord> kept = ShredFoldersOfEndedRuns();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].holds_edits());
    EXPECT_EQ(kept[0].folder(), open_in_a_program.path());
    EXPECT_TRUE(Eventually([&] { return !PathExists(untouched[0]); }));
    EXPECT_TRUE(CopiesHold("b edited after the end"));
    ShredRecordedFolder(kept[0]);
}

TEST_F(Copies, ARecordOfARunThatEndedShredsNothingButAFolderOfCopiesOfOurs)
{
    // Planted or edited records, with the state that each may claim.
    const std::string mine = dir_ / "mine";
    WriteTree(mine, {{"keep.txt", "mine"}});
    const std::string temporary = temporary_.path();
    WriteTree(temporary + "/BBBBBBBBBBBB", {{"x", "theirs"}});
    ASSERT_EQ(chown((temporary + "/BBBBBBBBBBBB").c_str(), 12345, 12345), 0);
    WriteTree(temporary + "/short", {{"x", "short"}});
    ASSERT_EQ(symlink(mine.c_str(), (temporary + "/AAAAAAAAAAAA").c_str()), 0);
    const std::pair<std::string, const char*> planted[] = {
        {mine, "open \n"},
        {mine, "edits\n"},
        {temporary, "open \n"},
        {temporary + "/AAAAAAAAAAAA", "open \n"},
        {temporary + "/BBBBBBBBBBBB", "open \n"},
        {temporary + "/short", "open \n"},
        {temporary + "/CCCCCCCCCCCC/../../mine", "open \n"},
    };
    const std::string records = GetSettingsDir(OptionLayer::User).native() + "Plaintext Folders";
    MakeDirs(records);
    int number = 0;
    for (const auto& [folder, state] : planted)
        WriteFile(records + "/0123456789abcdef-planted" + std::to_string(number++), state + folder);
    const Tree before = Snapshot(temporary);

    EXPECT_TRUE(ShredFoldersOfEndedRuns().empty());
    EXPECT_EQ(prompts_.messages.size(), std::size(planted));
    EXPECT_EQ(Snapshot(mine), (Tree{{"keep.txt", "mine"}}));
    EXPECT_EQ(Snapshot(temporary), before);
    EXPECT_EQ(PlaintextRecords().size(), std::size(planted)) << "left for a look";
}

TEST_F(Copies, AStoredLinkNeverLeadsAnEditorOutside)
{
    WriteFile(dir_ / "outside", "safe");
    ASSERT_EQ(symlink((dir_ / "outside").c_str(), (dir_ / "link.txt").c_str()), 0);
    Store(path_, {dir_ / "link.txt"});
    ASSERT_TRUE(Open());
    ViewFiles(*this, {File("link.txt")}, ViewMode::Chosen);
    EXPECT_TRUE(WasTold("BROWSER.ERR_VIEW_LINK"));
    EXPECT_EQ(ReadFile(dir_ / "outside"), "safe");
}

TEST_F(Copies, CopiedItemsAreDecryptedOnRequestAndGoWithTheDocument)
{
    const Tree folder{{"e", "<folder>"}, {"e/f #1", "1"}, {"g", ""}};
    OpenWith({{"d/e/f #1", "1"}, {"d/g", ""}});
    const std::unique_ptr<QMimeData> data(CreateFileDataSource({&At("d")}));
    EXPECT_TRUE(HasFilePaths(data.get()) && IsFileDataSource(data.get()));
    EXPECT_TRUE(IsDirEmpty(Path(temporary_.path())));
    // Offered as the explorer offers files, for whichever file manager pastes them.
    const std::unique_ptr<QMimeData> same(NewFileMimeData(FilePathsOf(data.get())));
    for (const QString& type : same->formats())
        EXPECT_EQ(data->data(type), same->data(type)) << type.toStdString();
    EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("copy\nfile:///"));
    for (int paste = 0; paste < 2; ++paste) {
        const xstring copy = FilePathsOf(data.get()).at(0);
        EXPECT_EQ(Snapshot(std::string(copy.native())), folder);
        if (paste == 0)
            DeleteTree(copy);
    }
    doc_->OnCloseDocument();
    ASSERT_TRUE(Open());
    EXPECT_EQ(FilePathsOf(data.get()), Names{});
    EXPECT_TRUE(CopiesGo());
}

TEST(DesktopEntries, ThePathIsAlwaysAWholeArgument)
{
    const std::pair<const char*, const char*> cases[] = {
        {"edit", "edit|/a b"},
        {"edit  %i --file=%U 100%%", "edit|--file=/a b|100%"},
        {R"("my edit" "say \"hi\"" "" %F)", R"(my edit|say "hi"||/a b)"},
        {R"(sh -c "edit %f")", "sh|-c|edit |/a b"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Join(CommandLineFor({{}, {}, SplitExecLine(line), {}}, "/a b"), u"|"), expected);
}

} // namespace
} // namespace test
