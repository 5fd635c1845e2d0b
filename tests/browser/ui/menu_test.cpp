#include "support/browser_window/window_test.h"
#include "support/core/process.h"
#include "ui/text.h"

#include <QMenu>
#include <QStatusBar>

#include <sys/stat.h>

namespace test {
namespace {

class MenuTest : public BrowserWindowTest {
protected:
    void CheckMenusOf(MenuSet set)
    {
        const Page& page = Frame().ActivePage();
        ASSERT_EQ(page.menu_set(), set);
        for (const MenuLayout& menu : MenuBarLayout(set)) {
            std::set<QKeySequence> mnemonics;
            for (const Command command : menu.items) {
                if (command == Command::Separator)
                    continue;
                const QAction* action = Frame().commands().ActionOf(command);
                const std::string text = action->text().toStdString();
                EXPECT_TRUE(mnemonics.insert(QKeySequence::mnemonic(action->text())).second) << text;
                EXPECT_TRUE(action->menu() || page.FindHandler(command) || Frame().FindHandler(command) ||
                            (page.ActiveView() && page.ActiveView()->FindHandler(command)))
                    << text;
            }
        }
    }

    void CheckDocumentMenus(StorageKind kind, MenuSet normal, MenuSet results)
    {
        WriteTree(dir_ / "in", {{"a", "1"}, {"f/a", "2"}});
        Store(path_, {dir_ / "in"}, kind);
        Open();
        CheckMenusOf(normal);
        Trigger(Frame(), "findDuplicates");
        CheckMenusOf(results);
    }
};

TEST_F(MenuTest, EveryEntryHasAHandlerAndALetterOfItsOwn)
{
    Frame().SelectNavigationTab(NavigationTab::OpenContainers);
    CheckMenusOf(MenuSet::NoDocument);
    Frame().SelectNavigationTab(NavigationTab::Folders);
    CheckMenusOf(MenuSet::Explorer);
    CheckDocumentMenus(StorageKind::Container, MenuSet::Container, MenuSet::ContainerResults);
    path_ = dir_ / "test.ebk";
    CheckDocumentMenus(StorageKind::Backup, MenuSet::Backup, MenuSet::BackupResults);
}

TEST_F(MenuTest, StatusBarSaysReadyWhileNoEntryIsHighlightedAndHelpOpensTheContents)
{
    TempDir bin;
    WriteFile(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >>\"${0%/*}/opened\"\n");
    chmod((bin / "xdg-open").c_str(), S_IRWXU);
    qputenv("PATH", QByteArray::fromStdString(bin.path()) + ':' + qgetenv("PATH"));

    ShowWindow(Frame());
    auto& help = Find<QMenu>(Frame(), "MENU.HELP");
    const auto message = [this] { return Frame().statusBar()->currentMessage(); };
    const QString ready = velkarn::Text("MENU.IDLE_MESSAGE");
    QAction* contents = Frame().commands().ActionOf(Command::HelpContents);

    help.popup(Frame().mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(WaitUntil([&] { return message() == ready; }));
    help.setActiveAction(contents);
    EXPECT_TRUE(WaitUntil([&] { return message() == contents->statusTip(); }));
    help.hide();
    EXPECT_TRUE(WaitUntil([&] { return message().isEmpty(); }));

    Trigger(Frame(), "helpContents");
    EXPECT_TRUE(Eventually([&] {
        return Exists(bin / "opened") && ReadFile(bin / "opened").ends_with("/Localization/Help/index.htm\n");
    }));
}

} // namespace
} // namespace test
