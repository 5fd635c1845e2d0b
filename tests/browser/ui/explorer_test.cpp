#include "base/drives.h"
#include "base/file_system.h"
#include "browser/core/settings.h"
#include "components/hash.h"
#include "platform/xdg.h"
#include "suite/options.h"
#include "support/browser_window/window_test.h"
#include "support/core/environment.h"
#include "ui/file_clipboard.h"
#include "ui/folder_tree.h"
#include "ui/list_cells.h"
#include "ui/text.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

namespace test {
namespace {

using testing::ElementsAre;
using testing::Key;

class Explorer : public BrowserWindowTest {
protected:
    Explorer() { SetIntegerOption(IntegerOption::HashScheme, hash_scheme::kPlain); }

    velkarn::FolderTree& Folders() const { return Find<velkarn::FolderTree>(Frame(), "folderTree"); }
    void GoTo(const std::string& folder) { ASSERT_TRUE(Folders().SelectFolder(Path(folder))); }
    void Show(const Tree& tree)
    {
        WriteTree(dir_.path(), tree);
        GoTo(dir_.path());
    }
    QString MenuFor(const QString& row)
    {
        ClickRow(row);
        return ContextMenuAt(*List().view()->viewport(), RowPoint(row)).section(" containersOnly", 0, 0);
    }
    void ExpectPassword()
    {
        ExpectDialog("keyDialog", [](QWidget& dialog) {
            Type(dialog, "VrapiPasswordControl", "another password");
            if (const QWidget* again = dialog.findChild<QWidget*>("reenter"); again && again->isVisible())
                Type(dialog, "reenter", "another password");
            Click(dialog, "ok");
        });
    }
    bool WaitForRows(const QStringList& rows)
    {
        return WaitUntil([&] { return Rows() == rows; });
    }
    Tree Disk() const { return Snapshot(dir_.path()); }
};

TEST_F(Explorer, RecognisesStoragesByContentsWithinTheLimitAndOffersWhatFits)
{
    SetIntegerOption(IntegerOption::MaxFilesToScanOnHdd, 5);
    WriteTree(dir_.path(), {{"fake.edc", "text"}, {"folder", "<folder>"}});
    for (const char* name : {"a.dat", "z.dat", "z.edc"})
        Store(dir_ / name, {});
    Store(dir_ / "z.ebk", {}, StorageKind::Backup);
    ASSERT_EQ(mkfifo((dir_ / "b.edc").c_str(), 0600), 0);
    ASSERT_EQ(symlink("loop", (dir_ / "loop").c_str()), 0);
    GoTo(dir_.path());

    EXPECT_EQ(MenuFor("z.edc"), "fileOpen decryptContainer verify -");
    EXPECT_EQ(MenuFor("z.ebk"), "fileOpen restore verify -");
    EXPECT_EQ(MenuFor("fake.edc"), "fileOpen encryptObject backup shred -");
    EXPECT_EQ(MenuFor("folder"), "fileOpen encryptObject backup shred scan -");
    EXPECT_EQ(MenuFor("b.edc"), "fileOpen -");
    EXPECT_EQ(MenuFor("loop"), "fileOpen -");

    Trigger(Frame(), "containersOnly");
    Restart();
    // A memory disk has no limit.
    const bool limited = GetDriveKind(Path(dir_.path())) != DRIVE_KIND::RamDisk;
    EXPECT_EQ(Rows().join(' '), limited ? "folder a.dat z.ebk z.edc" : "folder a.dat z.dat z.ebk z.edc");
    DoubleClickRow("a.dat");
    EXPECT_TRUE(app_->FindDocument(Path(dir_ / "a.dat")));
}

TEST_F(Explorer, FollowsTheDiskAndKeepsTheTreeInStep)
{
    Show({{"sub/deep/a", "1"}, {"b", "2"}});
    ClickRow("b");
    WriteFile(dir_ / "a", "3");
    ASSERT_TRUE(WaitForRows({"sub", "a", "b"}));
    EXPECT_EQ(SelectedRows(), QStringList{"b"});

    DoubleClickRow("sub");
    DoubleClickRow("deep");
    Trigger(Frame(), "parentFolder");
    EXPECT_EQ(Folders().CurrentFolder(), Path(dir_ / "sub"));
    DeleteTree(Path(dir_ / "sub"));
    EXPECT_TRUE(WaitForRows({"a", "b"}));
}

TEST_F(Explorer, EncryptsAndDecryptsAndAsksAgainOnceTheCacheIsOff)
{
    Show({{"d/.hidden", "1"}, {"a.txt", "2"}});
    const Tree before = Disk();
    ClickRow("d");
    ClickRow("a.txt", Qt::ControlModifier);
    ExpectDialog("containerNameDialog", "ok");
    ExpectPassword();
    Trigger(Frame(), "encrypt");
    ASSERT_TRUE(WaitForRows({"Encrypted Data.edc"}));

    ExpectDialog("generalOptionsDialog", [](QWidget& dialog) {
        Click(dialog, "cachePasswords");
        Click(dialog, "ok");
    });
    Trigger(Frame(), "generalOptions");
    ClickRow("Encrypted Data.edc");
    ExpectPassword();
    Trigger(Frame(), "decrypt");
    EXPECT_EQ(Disk(), before);
    EXPECT_THAT(app_->key_cache().Passwords(), testing::IsEmpty());
}

TEST_F(Explorer, LeavesAContainerThatIsOpenWhereItIs)
{
    OpenWith({{"a", "1"}});
    Frame().SelectNavigationTab(NavigationTab::Folders);
    GoTo(dir_.path());
    ClickRow("test.edc");
    for (const char* command : {"decrypt", "deleteFromDisk"}) {
        ExpectMessage(Text("BROWSER.ERR_ALREADY_OPEN"));
        Trigger(Frame(), command);
    }

    const TempDir elsewhere;
    QGuiApplication::clipboard()->setMimeData(NewFileMimeData({Path(dir_.path())}, Transfer::Move));
    GoTo(elsewhere.path());
    ExpectMessage(Text("BROWSER.ERR_ALREADY_OPEN"));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_THAT(Disk(), ElementsAre(Key("test.edc")));
}

TEST_F(Explorer, PastesAndDropsAsAsked)
{
    Show({{"to", "<folder>"}, {"cut", "1"}, {"copied", "2"}, {"moved", "3"}, {"linked", "4"}});
    ClickRow("cut");
    Press(Qt::Key_X, Qt::ControlModifier);
    Press(Qt::Key_V, Qt::ControlModifier);
    DoubleClickRow("to");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(HasFilePaths(QGuiApplication::clipboard()->mimeData()));

    QWidget& list = *List().view()->viewport();
    Drop(list, {5, 5}, {dir_ / "copied"});
    EXPECT_EQ(Drop(list, {5, 5}, {dir_ / "moved"}, Qt::ShiftModifier), Qt::CopyAction);
    ASSERT_TRUE(WaitForRows({"copied", "cut", "moved"}));
    Drop(*Folders().viewport(), Folders().visualItemRect(Folders().currentItem()).center(), {dir_ / "linked"},
         Qt::AltModifier);
    ASSERT_TRUE(WaitForRows({"copied", "cut", "linked - Shortcut", "moved"}));
    EXPECT_TRUE(Exists(dir_ / "copied"));
    EXPECT_FALSE(Exists(dir_ / "cut") || Exists(dir_ / "moved"));
}

TEST_F(Explorer, DimsHiddenItemsAndThoseThatWereCut)
{
    Show({{".hidden", "1"}, {".config/a", "2"}, {"cut", "3"}, {"plain", "4"}});
    ClickRow("cut");
    Press(Qt::Key_X, Qt::ControlModifier);
    QStringList dimmed;
    const QAbstractItemModel& model = *List().view()->model();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data(velkarn::CellDelegate::kDimmedRole).toBool())
            dimmed << model.index(row, 0).data().toString();
    EXPECT_EQ(dimmed, (QStringList{".config", ".hidden", "cut"}));
}

TEST_F(Explorer, AFileThatNoProgramOpensIsNamedWithTheReason)
{
    Show({{"notes.odd", "1"}});
    const ScopedVariable path("PATH", dir_ / "no-programs");
    ExpectMessage(Text("BROWSER.ERR_ASSOCIATED_PROGRAM") + '\n' + QString::fromStdString(dir_ / "notes.odd") +
                  "\nThis desktop has no program that opens files");
    DoubleClickRow("notes.odd");
    ASSERT_TRUE(WaitForDialogs());
}

TEST_F(Explorer, DeleteGoesToTheTrashAndNeverForGoodUnasked)
{
    WriteTree(dir_.path(), {{"target/a", "1"}, {"50%20 x", "2"}, {"gone", "3"}, {"odd\xFF", "4"}});
    ASSERT_EQ(symlink("target", (dir_ / "link").c_str()), 0);
    GoTo(dir_.path());
    ClickRow("link");
    ClickRow("50%20 x", Qt::ControlModifier);
    ClickRow(Rows().back(), Qt::ControlModifier);
    ExpectMessage(Text("BROWSER.QUESTION_TRASH"), "yes");
    ExpectMessage(Text("BROWSER.QUESTION_CANT_TRASH"), "no");
    Press(Qt::Key_Delete);

    ClickRow("gone");
    ExpectMessage(Text("BROWSER.QUESTION_DELETE_FOR_GOOD"), "yes");
    Press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_THAT(Disk(), ElementsAre(Key("odd\xFF"), Key("target"), Key("target/a")));
    EXPECT_THAT(Snapshot(platform::DataHome() + "/Trash/files"), ElementsAre(Key("50%20 x"), Key("link")));
    // A file manager decodes the path before it puts the file back.
    EXPECT_THAT(ReadFile(platform::DataHome() + "/Trash/info/50%20 x.trashinfo"),
                testing::HasSubstr("/50%2520%20x\n"));
}

} // namespace
} // namespace test
