#include "base/file_system.h"
#include "base/file_time.h"
#include "suite/catalogue.h"

#include "support/browser/document_test.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace test {
namespace {

class Backup : public DocumentTest {
protected:
    Backup()
    {
        path_ = dir_ / "test.ebk";
        NewStorage(path_, StorageKind::Backup)->Close();
    }
    CBackupDoc& backup() { return static_cast<CBackupDoc&>(*doc_); }

    const std::string documents_{GetTargetPath(TARGETS::Documents).native()};
};

TEST_F(Backup, FilesOfSeveralFoldersAreRefreshedAndRestoredToTheirPlaces)
{
    WriteTree(documents_, {{"letter", "1"}, {"sub/note", "2"}});
    WriteTree(dir_ / "elsewhere", {{"one/a", "3"}, {"two/b", "4"}, {"two/never added", "5"}});
    // Stored long after their times, so that only a later time tells a change.
    for (const std::string& old :
         {documents_ + "letter", documents_ + "sub/note", dir_ / "elsewhere/one/a", dir_ / "elsewhere/two/b"})
        MakeOld(old);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(doc_->current_folder() || backup().CanBackupHere());
    doc_->AddItems({Path(documents_), Path(dir_ / "elsewhere/one/a"), Path(dir_ / "elsewhere/two/b")},
                   Sources::Keep);
    EXPECT_TRUE(backup().CanBackupHere());
    doc_->OnCloseDocument();

    struct View : DocumentObserver {
        void OnSelectItems(const Objects& objects) override
        {
            for (const CEncryptedObject* object : objects)
                selected.push_back(object->name().native());
        }
        std::vector<std::string> selected;
    } view;
    ASSERT_TRUE(Open());
    doc_->AddObserver(view);
    EXPECT_EQ(doc_->current_folder()->target().number(), TARGETS::Documents);
    backup().OnEditRefresh();
    EXPECT_FALSE(doc_->IsModified());
    WriteFile(documents_ + "letter", "1 changed");
    WriteFile(dir_ / "elsewhere/two/b", "4 changed");
    backup().OnEditRefresh();
    EXPECT_EQ(doc_->GetStatistics().size, 20U);
    // Only the current folder's changed names can be selected.
    EXPECT_EQ(view.selected, std::vector<std::string>{"letter"});
    doc_->RemoveObserver(view);

    const Tree documents = Snapshot(documents_);
    DeleteTree(Path(documents_));
    DeleteTree(Path(dir_ / "elsewhere"));
    for (const auto& target : doc_->targets())
        backup().RestoreItems(target->Children());
    EXPECT_EQ(Snapshot(documents_), documents);
    EXPECT_EQ(Snapshot(dir_ / "elsewhere"),
              (Tree{{"one", "<folder>"}, {"one/a", "3"}, {"two", "<folder>"}, {"two/b", "4 changed"}}));
    EXPECT_EQ(prompts_.messages, Names{});
}

TEST_F(Backup, ARestoreAsksAboutAFileInTheWayByItsPathOnDisk)
{
    WriteTree(dir_ / "elsewhere", {{"a.txt", "stored"}});
    ASSERT_TRUE(Open());
    doc_->AddItems({Path(dir_ / "elsewhere/a.txt")}, Sources::Keep);
    doc_->OnCloseDocument();
    WriteFile(dir_ / "elsewhere/a.txt", "newer");

    ASSERT_TRUE(Open());
    prompts_.replace_answers = {ReplaceButton::Skip};
    for (const auto& target : doc_->targets())
        backup().RestoreItems(target->Children());
    ASSERT_EQ(prompts_.replace_questions.size(), 1U);
    const std::string on_disk = '"' + (dir_ / "elsewhere/a.txt") + '"';
    EXPECT_THAT(prompts_.replace_questions[0].line1.native(), testing::HasSubstr(on_disk));
    EXPECT_THAT(prompts_.replace_questions[0].line2.native(), testing::HasSubstr(on_disk));
    EXPECT_EQ(ReadFile(dir_ / "elsewhere/a.txt"), "newer");
}

TEST_F(Backup, AStoredFileInTheWayOfAFolderStopsTheAdd)
{
    WriteFile(dir_ / "x", "file");
    ASSERT_TRUE(Open());
    backup().BackupItems({Path(dir_ / "x")}, Sources::Keep);
    DeleteTree(Path(dir_ / "x"));
    WriteFile(dir_ / "x/y/z", "inner");
    backup().BackupItems({Path(dir_ / "x/y/z")}, Sources::Keep);
    EXPECT_TRUE(WasTold("BROWSER.ERR_DUPLICATE_FILE_NAME"));
    EXPECT_EQ(doc_->GetStatistics().files, 1U);
}

TEST_F(Backup, AFilesetOpensReadOnly)
{
    const StorageAgentPtr storage = Reopen(path_, OpenMode::Update);
    storage->WriteDefinition(AsBytes("script"));
    storage->Close();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(WasTold("BROWSER.WARN_FILESET"));
    EXPECT_FALSE(backup().CanRefresh() || doc_->CanEncrypt());
}

/// Swaps a folder for a link once the refresh has looked at the disk, before it adds what has changed.
struct SwapBeforeTheAdd : ScriptedPrompts {
    std::unique_ptr<velkarn::zad::WorkingBox> OpenWorkingBox(const xstring& text) override
    {
        if (text == velkarn::GetMessageText("BROWSER.UPDATING"))
            std::exchange(swap, {})();
        return ScriptedPrompts::OpenWorkingBox(text);
    }

    std::function<void()> swap;
};

TEST_F(Backup, RefreshStoresNothingThroughAFolderThatBecameALink)
{
    WriteTree(documents_, {{"sub/note", "mine"}});
    MakeOld(documents_ + "sub/note");
    WriteTree(dir_ / "other", {{"note", "theirs"}});
    ASSERT_TRUE(Open());
    doc_->AddItems({Path(documents_ + "sub")}, Sources::Keep);
    doc_->OnCloseDocument();
    const Tree stored = StoredTree(path_);

    WriteFile(documents_ + "sub/note", "mine, changed");
    SwapBeforeTheAdd prompts;
    prompts.error_answers = {ErrorAnswer::Ignore};
    prompts.swap = [&] {
        ASSERT_EQ(rename((documents_ + "sub").c_str(), (dir_ / "aside").c_str()), 0);
        ASSERT_EQ(symlink((dir_ / "other").c_str(), (documents_ + "sub").c_str()), 0);
    };
    ASSERT_TRUE(Open());
    backup().OnEditRefresh();
    doc_->OnCloseDocument();
    EXPECT_EQ(StoredTree(path_), stored);
    ASSERT_EQ(prompts.errors.size(), 1U);
    EXPECT_TRUE(prompts.errors[0].starts_with(Path(documents_ + "sub/note") + u'\n' +
                                              velkarn::LookupMessage("STORAGE.ERR_SOURCE_CHANGED")));
}

TEST_F(Backup, RefreshTakesAChangeThatKeptItsTime)
{
    WriteTree(documents_, {{"resized", "1"}, {"rewritten", "a"}, {"unchanged", "u"}});
    MakeOld(documents_ + "resized");
    MakeOld(documents_ + "unchanged");
    // Not older than the start of the run that stores it, as a write within a coarse clock's step leaves it,
    // however slowly the run gets going.
    constexpr std::int64_t kAheadSeconds = 5;
    const timespec soon[] = {{CurrentTime().seconds + kAheadSeconds, 0},
                             {CurrentTime().seconds + kAheadSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (documents_ + "rewritten").c_str(), soon, 0), 0);
    ASSERT_TRUE(Open());
    doc_->AddItems(
        {Path(documents_ + "resized"), Path(documents_ + "rewritten"), Path(documents_ + "unchanged")},
        Sources::Keep);
    doc_->OnCloseDocument();

    WriteFile(documents_ + "resized", "1 and more");
    MakeOld(documents_ + "resized");
    WriteFile(documents_ + "rewritten", "b");
    ASSERT_EQ(utimensat(AT_FDCWD, (documents_ + "rewritten").c_str(), soon, 0), 0);
    ASSERT_TRUE(Open());
    backup().OnEditRefresh();
    doc_->OnCloseDocument();
    DeleteTree(Path(documents_));
    ASSERT_TRUE(Open());
    for (const auto& target : doc_->targets())
        backup().RestoreItems(target->Children());
    EXPECT_EQ(Snapshot(documents_),
              (Tree{{"resized", "1 and more"}, {"rewritten", "b"}, {"unchanged", "u"}}));
}

TEST_F(Backup, AmongDeletedFilesTheVersionsThatAnUpdateReplacedAreMarked)
{
    WriteTree(documents_, {{"kept", "1"}, {"gone", "2"}});
    MakeOld(documents_ + "kept");
    ASSERT_TRUE(Open());
    doc_->AddItems({Path(documents_ + "kept"), Path(documents_ + "gone")}, Sources::Keep);
    WriteFile(documents_ + "kept", "1 changed");
    backup().OnEditRefresh();
    prompts_.answers = {Answer::Yes, Answer::Yes};
    doc_->DeleteItems({&At("gone")});
    doc_->OnCloseDocument();

    ASSERT_TRUE(Open() && doc_->CanShowDeleted());
    doc_->OnViewShowDeleted();
    std::map<std::string, bool> replaced;
    for (const CEncryptedFile* file : doc_->results())
        replaced[file->name().native()] = file->IsReplacedVersion();
    EXPECT_EQ(replaced, (std::map<std::string, bool>{{"gone", false}, {"kept", true}}));
}

} // namespace
} // namespace test
