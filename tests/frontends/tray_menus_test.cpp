#include "dataset/lib/script.h"
#include "frontends/tray/tray_menus.h"
#include "suite/options.h"
#include "support/gui/gui_test.h"
#include "support/key_database/databases.h"
#include "support/keys/scripted_key_prompts.h"
#include "support/storage/storages.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QMenu>

namespace velkarn::frontends {
namespace {

using dslib::DatasetFile;
using testing::ElementsAre;

class TrayMenusTest : public test::GuiTest {
protected:
    TrayMenusTest()
    {
        test::UseQuickKeys();
        // The Shredder outlives the test, and must not wait for somebody to read a box.
        SetBooleanOption(BooleanOption::ReportAsyncErrors, false);
        test::WriteFile(folder / "letters/a.txt", "a");
    }

    /// Opens the menu anew, as a click does.
    QMenu& Open(const QString& submenu)
    {
        menus.jobs().popup({});
        menus.jobs().close();
        return test::Find<QMenu>(menus.jobs(), submenu);
    }

    std::vector<QString> Entries(const QString& submenu)
    {
        std::vector<QString> texts;
        for (const QAction* action : Open(submenu).actions())
            if (action->objectName().isEmpty() && !action->isSeparator())
                texts.push_back(action->text());
        return texts;
    }

    void RunLast(const QString& submenu) { Open(submenu).actions().last()->trigger(); }

    /// The entry that stands for the decrypt menu while there is nothing to decrypt: a plain one, disabled.
    bool OffersNothingToDecrypt()
    {
        menus.jobs().popup({});
        menus.jobs().close();
        QAction& entry = test::Find<QAction>(menus, "nothingToDecrypt");
        return menus.jobs().actions().contains(&entry) && !entry.isEnabled() && !entry.menu() &&
               entry.text() == Text("COMMON.DECRYPT") &&
               !menus.jobs().findChild<QMenu*>("COMMON.DECRYPT", Qt::FindDirectChildrenOnly);
    }

    void LetItCount()
    {
        ExpectDialog("statisticsDialog", [](QWidget& dialog) {
            EXPECT_TRUE(test::WaitUntil([&] { return !dialog.isVisible(); }));
        });
    }

    test::TempDir folder;
    const dslib::Selection letters{{{test::Path(folder / "letters"), dslib::action::include_path}}};
    test::ScriptedKeyPrompts keys;
    TrayMenus menus;
};

TEST_F(TrayMenusTest, ANewScriptAppearsAndRunsUnlessItsCountIsCancelled)
{
    EXPECT_THAT(Entries("COMMON.BACKUP"), ElementsAre());
    dslib::backup_job job{.target_dir = test::Path(folder.path()),
                          .key_kind = dslib::key_kind::password,
                          .password = test::kPassword};
    dslib::WriteBackupScript(dslib::DatasetPath(DatasetFile::BackupScript, u"R&D"), job, letters);
    ASSERT_THAT(Entries("COMMON.BACKUP"), ElementsAre("R&&D"));

    ExpectDialog("statisticsDialog", "cancel");
    RunLast("COMMON.BACKUP");
    EXPECT_FALSE(test::Exists(folder / "R&D.ebk"));
    LetItCount();
    RunLast("COMMON.BACKUP");
    EXPECT_EQ(test::StoredTree(folder / "R&D.ebk").at("letters/a.txt"), "a");
}

TEST_F(TrayMenusTest, AFilesetMovesFromEncryptToDecryptAndBack)
{
    dslib::WriteFilesetScript(dslib::DatasetPath(DatasetFile::FilesetScript, u"Letters"), letters);
    EXPECT_TRUE(OffersNothingToDecrypt());
    keys.AddPassword(test::kPassword);
    LetItCount();
    RunLast("COMMON.ENCRYPT");
    EXPECT_TRUE(test::WaitUntil([&] { return test::Snapshot(folder.path()).empty(); }));
    EXPECT_THAT(Entries("COMMON.ENCRYPT"), ElementsAre());
    ASSERT_THAT(Entries("COMMON.DECRYPT"), ElementsAre("Letters"));

    keys.AddCancel();
    ExpectMessage("User-requested abort.");
    RunLast("COMMON.DECRYPT");
    keys.AddPassword(test::kPassword);
    RunLast("COMMON.DECRYPT");
    EXPECT_EQ(test::ReadFile(folder / "letters/a.txt"), "a");
    EXPECT_THAT(Entries("COMMON.ENCRYPT"), ElementsAre("Letters"));
    EXPECT_TRUE(OffersNothingToDecrypt());
}

TEST_F(TrayMenusTest, TheFullMenuEndsWithTheHelpAboutAndExit)
{
    std::vector<QString> names;
    for (const QAction* action : menus.full().actions())
        names.push_back(action->isSeparator() ? "-" : action->objectName());
    EXPECT_THAT(std::vector(names.end() - 7, names.end()),
                ElementsAre("helpContents", "helpHome", "helpSupport", "helpCustomer", "about", "-", "exit"));
}

TEST_F(TrayMenusTest, AMenuThatOpensDuringAJobOffersNoOtherAndCanBeClosed)
{
    dslib::WriteFilesetScript(dslib::DatasetPath(DatasetFile::FilesetScript, u"Letters"), letters);
    ExpectDialog("statisticsDialog", [&](QWidget& dialog) {
        RunLong([&] { OnGuiThread([&] { EXPECT_FALSE(Open("COMMON.BACKUP").isEnabled()); }); });
        EXPECT_FALSE(menus.jobs().isVisible());
        dialog.close();
    });
    RunLast("COMMON.ENCRYPT");
    EXPECT_TRUE(Open("COMMON.BACKUP").isEnabled());
}

} // namespace
} // namespace velkarn::frontends
