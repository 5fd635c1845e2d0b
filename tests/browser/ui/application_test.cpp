#include "browser/core/settings.h"
#include "browser/core/unstored_changes.h"
#include "browser/ui/app/inactivity_timer.h"
#include "browser/ui/app/recent_containers.h"
#include "browser/ui/navigation/known_list.h"
#include "browser/ui/navigation/open_list.h"
#include "platform/io_faults.h"
#include "platform/xdg.h"
#include "support/browser_window/window_test.h"
#include "ui/file_clipboard.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QtTest/qtest_widgets.h>
#include <QtTest/qtestmouse.h>

#include <filesystem>

namespace test {
namespace {

using testing::HasSubstr;

class ApplicationTest : public BrowserWindowTest {
protected:
    void ExpectPassword(const QString& password, bool twice = false)
    {
        ExpectDialog("keyDialog", [=](QWidget& dialog) {
            Type(dialog, "VrapiPasswordControl", password);
            if (twice)
                Type(dialog, "reenter", password);
            Click(dialog, "ok");
        });
    }

    bool IsKnown(const std::string& path) const { return Frame().known_list().Contains(Path(path)); }

    /// Edits "a.txt" in a program that stays open, while nobody answers the idle lock's questions, as when
    /// the user is away.
    void EditWhileAway()
    {
        const std::string edited = dir_ / "edited";
        InstallEditor("echo -n ' edited' >> \"$1\"; touch '" + edited + "'; exec sleep 30 >/dev/null 2>&1");
        OpenWith({{"a.txt", "a"}});
        ExpectDialog("externalEditorDialog", [&](QWidget&) {
            ASSERT_TRUE(WaitUntil([&] { return Exists(edited); }));
            EXPECT_FALSE(app_->Lock());
        });
        ExpectDialog("reencryptDialog", [this](QWidget&) { EXPECT_FALSE(app_->Lock()); });
        DoubleClickRow("a.txt");
        ASSERT_TRUE(WaitForDialogs());
    }

    void ExpectBoxSaying(const char* key)
    {
        ExpectDialog("messageBox", [key](QWidget& box) {
            EXPECT_TRUE(box.property("text").toString().contains(ToQt(GetMessageText(key))));
            Click(box, "ok");
        });
    }
};

TEST_F(ApplicationTest, ANewContainerGivesBackWhatWasPastedIntoIt)
{
    MakeAwkwardTree(dir_ / "in/tree");
    ExpectChooser(QString::fromStdString(dir_ / "test"));
    ExpectPassword("a new password", true);
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(TextOf(Frame(), "statusState"), "Modified");

    QGuiApplication::clipboard()->setMimeData(NewFileMimeData({Path(dir_ / "in/tree")}));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Rows(), QStringList{"tree"});
    Press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_FALSE(app_->HasDocuments());

    Restart();
    ExpectChooser(QString::fromStdString(path_));
    ExpectPassword("a new password");
    Press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(TextOf(Frame(), "statusState"), "Unchanged");
    Press(Qt::Key_A, Qt::ControlModifier);
    MakeDirs(dir_ / "out");
    ExpectChooser(QString::fromStdString(dir_ / "out"));
    Press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Snapshot(dir_ / "out"), Snapshot(dir_ / "in"));
}

TEST_F(ApplicationTest, TheFilterOrTheTypedExtensionChoosesWhatIsCreated)
{
    const struct {
        Qt::Key key;
        const char* typed;
        int filter;
        const char* created;
        bool backup;
    } cases[] = {
        {Qt::Key_N, "a", 1, "a.ebk", true},
        {Qt::Key_N, "b.ebk", 0, "b.ebk", true},
        {Qt::Key_O, "c", 0, "c.edc", false},
        {Qt::Key_O, "d", 3, "d.efs", true},
    };
    for (const auto& one : cases) {
        ExpectDialog("fileChooser", [&](QWidget& chooser) {
            auto& filters = Find<QComboBox>(chooser, "fileTypeCombo");
            Choose(chooser, "fileTypeCombo", filters.itemText(one.filter));
            Type(chooser, "fileNameEdit", QString::fromStdString(dir_ / one.typed));
            static_cast<QDialog&>(chooser).accept();
        });
        if (one.key == Qt::Key_O)
            ExpectMessage("does not exist");
        ExpectPassword("a new password", true);
        Press(one.key, Qt::ControlModifier);
        ASSERT_TRUE(Frame().ActiveDocument()) << one.typed;
        EXPECT_EQ(Frame().ActiveDocument()->path(), Path(dir_ / one.created));
        EXPECT_EQ(Frame().ActiveDocument()->IsBackup(), one.backup) << one.typed;
    }

    // Neither opens a second copy nor replaces the first.
    ExpectChooser(QString::fromStdString(dir_ / "c.edc"));
    ExpectMessage("already exists");
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Frame().open_list().count(), 4);
    EXPECT_EQ(Frame().ActiveDocument()->path(), Path(dir_ / "c.edc"));
}

TEST_F(ApplicationTest, AFileOpensOnceUnderAnyName)
{
    OpenWith({{"a", "1"}});
    const CBrowserDoc* first = Frame().ActiveDocument();
    std::filesystem::create_symlink(path_, dir_ / "link.edc");
    path_ = dir_ / "other.edc";
    OpenWith({{"b", "2"}});

    app_->OpenContainerFile(Path(dir_ / "link.edc"));
    EXPECT_EQ(Frame().ActiveDocument(), first);
    EXPECT_EQ(Frame().open_list().count(), 2);
    EXPECT_EQ(Frame().windowTitle(), "test.edc - Velkarn Browser");

    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Rows(), QStringList{"b"});
}

TEST_F(ApplicationTest, WhatCannotBeOpenedGivesOneBoxAndLeavesNoTrace)
{
    WriteFile(dir_ / "a", Noise(5000));
    Store(path_, {dir_ / "a"});
    const std::string whole = ReadFile(path_);
    WriteFile(dir_ / "cut.edc", whole.substr(0, whole.size() / 2));
    WriteFile(dir_ / "text.edc", "no container");
    // Each box names its file: one opened from the recent list or a command line is not in view.
    for (const char* name : {"cut.edc", "text.edc", "missing.edc"}) {
        ExpectMessage(QString::fromStdString(dir_ / name), "ok");
        app_->OpenContainerFile(Path(dir_ / name));
        EXPECT_FALSE(app_->HasDocuments() || IsKnown(dir_ / name)) << name;
    }
    Open();
}

TEST_F(ApplicationTest, RecentContainersAreKnownAtTheNextStartUntilTheHistoryIsCleared)
{
    setting::kAddToSystemRecentList.Set(true);
    WriteFile(dir_ / "a", "1");
    Store(path_, {dir_ / "a"});
    ExpectChooser(QString::fromStdString(path_));
    Press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_THAT(ReadFile(platform::DataHome() + "/recently-used.xbel"), HasSubstr("file://" + path_));
    ASSERT_TRUE(Frame().close());

    Restart();
    Frame().SelectNavigationTab(NavigationTab::KnownContainers);
    CKnownList& known = Frame().known_list();
    const QPoint row = known.visualItemRect(known.topLevelItem(0)).center();
    EXPECT_EQ(ContextMenuAt(*known.viewport(), row), "openKnown - fileExit");
    QTest::mouseClick(known.viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(Rows(), QStringList{"a"});
    EXPECT_EQ(ContextMenuAt(*known.viewport(), row), "fileClose fileDiscard - fileProperties - fileExit");
    Trigger(Frame(), "fileCloseAll");

    ExpectDialog("generalOptionsDialog", [](QWidget& dialog) {
        Click(dialog, "clearHistory");
        Click(dialog, "cancel");
    });
    ExpectDialog("messageBox", "yes");
    Trigger(Frame(), "generalOptions");
    EXPECT_FALSE(IsKnown(path_));
    Restart();
    EXPECT_FALSE(IsKnown(path_));
}

TEST_F(ApplicationTest, ARecentListIsNeitherReadNorKeptWhileRecentFilesAreNotRemembered)
{
    WriteFile(dir_ / "a", "1");
    Store(path_, {dir_ / "a"});
    // As a run that was killed leaves it.
    setting::kRecentContainers.Set({Path(path_)});
    EXPECT_EQ(RecentContainers().paths().size(), 1U);
    setting::kRememberRecent.Set(false);
    RecentContainers recent;
    EXPECT_TRUE(recent.paths().empty());
    recent.Add(Path(path_));
    recent.Save();
    EXPECT_TRUE(setting::kRecentContainers.Get().empty());
}

TEST_F(ApplicationTest, TheLastWordsOfALostDisplayKeepTheRecentList)
{
    // The process ends after them, without the application's destructor.
    OpenWith({{"a", "1"}});
    setting::kRecentContainers.Set({});
    app_->EndWithoutDisplay();
    EXPECT_EQ(setting::kRecentContainers.Get(), std::set<xstring>{Path(path_)});
}

TEST_F(ApplicationTest, TheIdleLockWaitsOnlyForALongCallThenCommitsAndForgetsTheKeys)
{
    OpenWith({{"gone", "1"}, {"kept", "2"}});
    // What the call asks stays until it is answered.
    ExpectDialog("messageBox", [this](QWidget& question) {
        EXPECT_FALSE(app_->Lock());
        Click(question, "ok");
    });
    RunLong([this] {
        OnGuiThread([this] { EXPECT_FALSE(app_->Lock()); });
        OnGuiThread([] { ShowMessage("A question of the call"); });
    });
    ASSERT_TRUE(app_->HasDocuments());

    // A question that nobody answers is not answered with yes.
    ClickRow("gone");
    ExpectDialog("messageBox", [this](QWidget&) { EXPECT_FALSE(app_->Lock()); });
    Press(Qt::Key_Delete);
    ASSERT_TRUE(app_->HasDocuments());
    // Nor does a box that only shows something keep the keys.
    ExpectDialog("aboutBox", [this](QWidget&) { EXPECT_FALSE(app_->Lock()); });
    Trigger(Frame(), "about");
    ASSERT_TRUE(WaitForDialogs());
    ASSERT_TRUE(app_->HasDocuments());

    InactivityTimer timer([this] { app_->Lock(); });
    timer.SetInterval(std::chrono::milliseconds(20));
    ASSERT_TRUE(WaitUntil([this] { return app_->key_cache().Passwords().empty(); }));
    timer.SetInterval({});
    EXPECT_EQ(StoredTree(path_), (Tree{{"gone", "1"}, {"kept", "2"}}));
    ExpectPassword(kPassword);
    Open();
}

TEST_F(ApplicationTest, TheIdleLockCommitsAChangeWhoseCloseQuestionNobodyAnswered)
{
    OpenWith({{"gone", "1"}, {"kept", "2"}});
    ClickRow("gone");
    ExpectDialog("messageBox", "yes");
    Press(Qt::Key_Delete);
    // The user asked to close, and left before saying whether to save the deletion.
    ExpectDialog("messageBox", [this](QWidget&) { EXPECT_FALSE(app_->Lock()); });
    Trigger(Frame(), "fileClose");
    ASSERT_TRUE(WaitForDialogs());
    EXPECT_FALSE(app_->HasDocuments());
    EXPECT_EQ(StoredTree(path_), (Tree{{"kept", "2"}}));
}

TEST_F(ApplicationTest, TheIdleLockKeepsAnEditThatNobodyWasThereToConfirm)
{
    EditWhileAway();
    EXPECT_TRUE(app_->Lock());
    EXPECT_FALSE(app_->HasDocuments());
    EXPECT_EQ(StoredTree(path_), (Tree{{"a.txt", "a edited"}}));
}

TEST_F(ApplicationTest, AFullDiskCloseKeepsThePageWithItsChangesUntilAnotherCloseStoresThem)
{
    OpenWith({{"old", "1"}});
    WriteFile(dir_ / "in/new", "2");
    app_->FindDocument(Path(path_))->AddItems({Path(dir_ / "in/new")}, Sources::Keep);
    ExpectBoxSaying("BROWSER.ERR_NOTHING_STORED");
    {
        const platform::IoFault full(platform::Io::Write, 1, platform::FaultEffect::FailFromThenOn, ENOSPC);
        Press(Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(WaitForDialogs());
    }
    ASSERT_TRUE(app_->HasDocuments());
    EXPECT_EQ(Rows(), (QStringList{"new", "old"}));
    EXPECT_EQ(StoredTree(path_), (Tree{{"old", "1"}}));

    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(app_->HasDocuments());
    EXPECT_EQ(StoredTree(path_), (Tree{{"new", "2"}, {"old", "1"}}));
}

TEST_F(ApplicationTest, AnIdleLockOnAFullDiskNamesTheEditThatItCouldNotStore)
{
    EditWhileAway();
    ExpectBoxSaying("BROWSER.ERR_CHANGES_DROPPED");
    {
        const platform::IoFault full(platform::Io::Write, 1, platform::FaultEffect::FailOnce, ENOSPC);
        EXPECT_TRUE(app_->Lock());
    }
    ASSERT_TRUE(WaitForDialogs());
    EXPECT_FALSE(app_->HasDocuments());
    EXPECT_EQ(StoredTree(path_), (Tree{{"a.txt", "a"}}));
    const xstring note = TakeUnstoredChangesOfEarlierRuns();
    EXPECT_TRUE(note.contains(GetMessageText("BROWSER.CHANGES_LOST_EDITED", 1U))) << note;
    EXPECT_FALSE(note.contains(u"a.txt")) << "no name of the container's in the clear";
}

TEST_F(ApplicationTest, OnlyTheUserSwitchesTheCaptionBarOff)
{
    const auto shown = [this] { return Find(Frame(), "quickCommandBar").isVisible(); };
    Frame().ActivateDocument(nullptr);
    EXPECT_FALSE(shown());
    Restart();
    OpenWith({{"a", "1"}});
    EXPECT_TRUE(shown());
    Trigger(Frame(), "captionBar");
    Restart();
    Open();
    EXPECT_FALSE(shown());
}

TEST_F(ApplicationTest, TheLookIsKeptForTheOtherPrograms)
{
    EXPECT_EQ(BrowserSettings().GetInt({}, u"ApplicationLook", 0), 214);
    BrowserSettings().WriteInt({}, u"ApplicationLook", 216);
    Restart();
    EXPECT_EQ(BrowserSettings().GetInt({}, u"ApplicationLook", 0), 216);
}

} // namespace
} // namespace test
