#include "base/error.h"
#include "base/file_system.h"
#include "keys/key_file.h"
#include "passwords/cellarin_app.h"
#include "support/gui/gui_test.h"
#include "support/key_database/databases.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/storage/storages.h"
#include "ui/runner.h"
#include "ui/termination.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <csignal>
#include <thread>

namespace velkarn::passwords {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

void ClickRow(QWidget& parent, const QString& list_name, const QString& text)
{
    auto& list = test::Find<QTreeWidget>(parent, list_name);
    const QRect row = list.visualItemRect(list.findItems(text, Qt::MatchExactly, 1).value(0));
    ASSERT_TRUE(row.isValid()) << text.toStdString();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
}

class CellarinTest : public test::GuiTest {
protected:
    CellarinTest() { test::UseQuickKeys(); }

    void Start(bool quiet = false)
    {
        app.reset();
        app.emplace(CellarinOptions{{.password = test::kPassword}, quiet});
        if (!quiet)
            test::ShowWindow(app->window());
    }

    void Open(const QString& page)
    {
        test::Find<QTabWidget>(app->window(), "pages").setCurrentWidget(&test::Find(app->window(), page));
    }

    std::vector<QString> Rows(const QString& page)
    {
        std::vector<QString> rows;
        for (QTreeWidgetItemIterator row(&test::Find<QTreeWidget>(app->window(), page)); *row; ++row)
            rows.push_back((*row)->text(0).trimmed() + ' ' + (*row)->text(1));
        return rows;
    }

    void ExpectEditor(const QString& name, const std::function<void(QWidget&)>& more = {})
    {
        ExpectDialog("itemEditor", [=](QWidget& editor) {
            test::Type(editor, "name", name);
            if (more)
                more(editor);
            test::SaveScreenshot(editor, "cellarin-editor-" + name);
            test::Click(editor, "ok");
        });
    }

    void AddPassword(const QString& name, const QString& box = {})
    {
        Open("passwords");
        ExpectDialog("keyDialog", [=](QWidget& dialog) {
            test::Type(dialog, "VrapiPasswordControl", name + " secret");
            test::Type(dialog, "reenter", name + " secret");
            test::Click(dialog, "ok");
        });
        ExpectEditor(name, [=](QWidget& editor) { box.isEmpty() ? void() : test::Click(editor, box); });
        Trigger("addNew");
    }

    void Trigger(const QString& action) { test::Trigger(app->window(), action); }

    /// Returns only if the command ends the event loop.
    void Exit()
    {
        QTimer::singleShot(0, [this] { Trigger("exit"); });
        QApplication::exec();
    }

    test::TempDir folder;
    std::optional<CCellarinApp> app;
};

TEST_F(CellarinTest, EveryKindOfKeyReturnsAfterExitWithMembersHidden)
{
    Start();
    AddPassword("b");
    AddPassword("a");
    AddPassword("Boss", "master");

    Open("binaryKeys");
    CreateKeyFile(test::Path(folder / "usb.kf"));
    ExpectDialog("keyDialog", [&](QWidget& dialog) {
        test::Type(dialog, "keyFile", QString::fromStdString(folder / "usb.kf"));
        test::Click(dialog, "ok");
    });
    ExpectEditor("usb", [](QWidget& editor) { test::Click(editor, "canModify"); });
    Trigger("addNew");

    Open("yubikeys");
    test::WriteFile(folder / "yk.csv", test::YubikeyLogLine(test::YubikeySecret(1)) +
                                           test::YubikeyLogLine(test::YubikeySecret(2)));
    ExpectChooser(QString::fromStdString(folder / "yk.csv"));
    Trigger("addNew");

    Open("composites");
    ExpectDialog("itemEditor", [](QWidget& editor) {
        test::Type(editor, "name", "both");
        ClickRow(editor, "passwords", "a");
        test::Click(editor, "ok");
        ClickRow(editor, "yubikeys", "yk.csv #0");
        test::SaveScreenshot(editor, "cellarin-editor-composite");
        test::Click(editor, "ok");
    });
    ExpectMessage("at least two");
    Trigger("addNew");

    Open("groups");
    ExpectEditor("any", [](QWidget& editor) {
        ClickRow(editor, "composites", "both");
        ClickRow(editor, "yubikeys", "yk.csv #1");
    });
    Trigger("addNew");
    Exit();

    Start();
    EXPECT_THAT(Rows("passwords"), ElementsAre("≡ Boss", "CMD b"));
    EXPECT_THAT(Rows("binaryKeys"), ElementsAre("C−D usb"));
    EXPECT_THAT(Rows("yubikeys"), IsEmpty());
    EXPECT_THAT(Rows("composites"), IsEmpty());
    test::SaveScreenshot(app->window(), "cellarin");

    Open("groups");
    ClickRow(app->window(), "groups", "any");
    ExpectMessage("Delete \"any\"", "yes");
    Trigger("delete");
    EXPECT_THAT(Rows("composites"), ElementsAre("CMD both"));
    ExpectMessage("removes them for good", "cancel");
    Trigger("exit");
    Start();
    EXPECT_THAT(Rows("composites"), IsEmpty());
}

TEST_F(CellarinTest, OnlyAnInsecurePasswordLeavesAsTextAndAMasterNotAtAll)
{
    Start();
    AddPassword("Boss", "master");
    EXPECT_FALSE(test::Find<QAction>(app->window(), "copy").isEnabled());
    QApplication::clipboard()->setText("before");
    auto& list = test::Find<QTreeWidget>(app->window(), "passwords");
    list.setFocus();
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_Insert})
        QTest::keyClick(&list, key, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    AddPassword("open", "insecure");
    Trigger("copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "open secret");
    AddPassword("mine");
    Trigger("copy");
    EXPECT_THAT(QApplication::clipboard()->mimeData()->formats(),
                ElementsAre(key_server::kSecureKeyMimeType));

    ExpectDialog("itemEditor", [](QWidget& editor) {
        EXPECT_FALSE(test::Find(editor, "insecure").isEnabled());
        test::Type(editor, "name", " open ");
        test::Click(editor, "ok");
        test::Click(editor, "cancel");
    });
    ExpectMessage("already in use");
    Trigger("edit");
}

TEST_F(CellarinTest, RestoreBringsADeletedKeyBack)
{
    Start();
    AddPassword("mine");
    Exit();
    ExpectChooser(QString::fromStdString(folder.path()));
    ExpectMessage("has been copied");
    Trigger("backup");
    ExpectMessage("Delete", "yes");
    Trigger("delete");

    ExpectMessage("will be lost");
    ExpectChooser(QString::fromStdString(folder / test::Snapshot(folder.path()).begin()->first));
    ExpectMessage("has been restored");
    Trigger("restore");
    EXPECT_THAT(Rows("passwords"), ElementsAre("CMD mine"));
}

TEST_F(CellarinTest, ExportAsksForTheKeyThoughTheCommandLineGaveIt)
{
    Start();
    AddPassword("mine");
    Exit();
    Start();
    const QString out = QString::fromStdString(folder / "out");
    DirCreate(test::Path(folder / "out"));
    ExpectChooser(out);
    ExpectDialog("keyDialog", "cancel");
    Trigger("export");
    EXPECT_TRUE(test::Snapshot(folder / "out").empty());

    ExpectChooser(out);
    ExpectDialog("keyDialog", [](QWidget& dialog) {
        test::Type(dialog, "VrapiPasswordControl", test::kPassword);
        test::Click(dialog, "ok");
    });
    ExpectMessage("have been exported");
    Trigger("export");
    EXPECT_EQ(test::Snapshot(folder / "out").at("Passwords.txt"),
              "\uFEFFDescription:\tmine\r\nPassword:\tmine secret\r\n");
}

TEST_F(CellarinTest, AFirstStartWithAJunkCopyLeavesNoDatabase)
{
    test::WriteFile(folder / "junk.edb", "junk");
    ExpectDialog("createDialog", [](QWidget& dialog) {
        test::SaveScreenshot(dialog, "cellarin-create");
        test::Click(dialog, "restore");
    });
    ExpectChooser(QString::fromStdString(folder / "junk.edb"));
    EXPECT_THROW(app.emplace(CellarinOptions{}), generic_error);
    EXPECT_FALSE(PathExists(GetDatabasePath().path));
}

TEST_F(CellarinTest, ATerminationSignalSavesNewKeys)
{
    WatchTermination();
    Start();
    AddPassword("new");
    std::raise(SIGTERM);
    QApplication::exec();
    DatabaseFile stored({GetDatabasePath().path, true}, test::PasswordKey());
    stored.Open();
    EXPECT_EQ(stored.snapshot()->passwords.at(0).password, u"new secret");
}

TEST_F(CellarinTest, OnlyDiscardEndsWithoutSaving)
{
    Start();
    AddPassword("display lost");
    qCritical("The X11 connection broke (error 1). Did the X11 server die?");
    Start();
    AddPassword("told to quit");
    QTimer::singleShot(0, qApp, &QApplication::quit);
    QApplication::exec();
    Start();
    AddPassword("discarded");
    ExpectMessage("Discard them?", "ok");
    QTimer::singleShot(0, [this] { Trigger("discard"); });
    QApplication::exec();
    Start();
    EXPECT_THAT(Rows("passwords"), ElementsAre("CMD display lost", "CMD told to quit"));
}

TEST_F(CellarinTest, TheDisplayLostDuringALongCallSavesOnceTheCallHasEnded)
{
    Start();
    AddPassword("before the backup");
    RunLong([] {
        PostToGui(qApp, [] { qCritical("The X11 connection broke (error 1). Did the X11 server die?"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    DatabaseFile stored({GetDatabasePath().path, true}, test::PasswordKey());
    stored.Open();
    ASSERT_EQ(stored.snapshot()->passwords.size(), 1U);
    EXPECT_EQ(stored.snapshot()->passwords.at(0).password, u"before the backup secret");
}

TEST_F(CellarinTest, AWindowThatAKeyDialogCalledUpGoesAgainUnlessTheUserWantedIt)
{
    Start(true);
    const std::pair<key_server::CellarinActivation, bool> steps[] = {
        {{false, false}, false}, {{false, true}, true},  {{false, false}, false},
        {{true, true}, true},    {{false, false}, true}, {{true, false}, false}};
    for (const auto& [activation, shown] : steps) {
        app->window().Activate(activation);
        EXPECT_EQ(app->window().isVisible(), shown);
    }
}

TEST_F(CellarinTest, ALeftRightOrDoubleClickOnTheTrayIconBringsUpTheWindowOnceTheIconIsDoneWithIt)
{
    Start();
    auto* const icon = app->window().findChild<QSystemTrayIcon*>();
    ASSERT_TRUE(icon);
    QSystemTrayIcon& tray = *icon;
    using Reason = QSystemTrayIcon::ActivationReason;
    const std::pair<Reason, bool> clicks[] = {{Reason::MiddleClick, false},
                                              {Reason::Unknown, false},
                                              {Reason::Trigger, true},
                                              {Reason::DoubleClick, true},
                                              {Reason::Context, true}};
    for (const auto& [reason, shows] : clicks) {
        app->window().Activate({.sticky = true, .show = false});
        ASSERT_TRUE(tray.isVisible());
        emit tray.activated(reason);
        // Removed at once, the icon would go while it still handles the click.
        EXPECT_TRUE(tray.isVisible()) << reason;
        QApplication::processEvents();
        EXPECT_EQ(app->window().isVisible(), shows) << reason;
        EXPECT_NE(tray.isVisible(), shows) << reason;
    }
}

} // namespace
} // namespace velkarn::passwords
