#include "support/browser_window/window_test.h"
#include "ui/text.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest/qtest_widgets.h>
#include <QtTest/qtestmouse.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace test {
namespace {

using ListTest = BrowserWindowTest;

TEST_F(ListTest, SortingKeepsFoldersFirstAndTheSelection)
{
    WriteTree(dir_ / "in",
              {{"zoo/x", "1"}, {"b.txt", "1"}, {"A.zip", "123"}, {"a.txt", "123"}, {"c.pdf", "12"}});
    for (const char* name : {"b.txt", "A.zip", "a.txt"})
        MakeOld(dir_ / "in/" + name);
    Store(path_, {dir_ / "in"});
    Open();
    DoubleClickRow("in");
    ClickRow("b.txt");
    ClickRow("A.zip", Qt::ControlModifier);

    const std::pair<const char*, const char*> steps[] = {
        {"sortByName", "zoo a.txt A.zip b.txt c.pdf"},    {"sortBySize", "zoo b.txt c.pdf a.txt A.zip"},
        {"sortAscending", "zoo A.zip a.txt c.pdf b.txt"}, {"sortByDate", "zoo c.pdf b.txt A.zip a.txt"},
        {"sortAscending", "zoo a.txt A.zip b.txt c.pdf"}, {"sortByType", "zoo c.pdf a.txt b.txt A.zip"},
    };
    for (const auto& [command, order] : steps) {
        Trigger(Frame(), command);
        EXPECT_EQ(Rows().join(' '), order) << command;
        EXPECT_THAT(SelectedRows(), testing::UnorderedElementsAre("A.zip", "b.txt")) << command;
    }
    EXPECT_EQ(TextOf(Frame(), "statusMessage").section(',', 0, 1), "Files: 2, folders: 0");

    // The page after the document has nothing to count, and leaves no stale count behind. Its pane stays
    // empty, since "Ready" already stands beside it for a window without a document.
    Trigger(Frame(), "fileClose");
    EXPECT_TRUE(WaitUntil([this] { return TextOf(Frame(), "statusMessage").isEmpty(); }));
}

TEST_F(ListTest, AFileOfTheFirstSecondOf1970ShowsThatDateAndSortsFirst)
{
    WriteTree(dir_ / "in", {{"epoch", "1"}, {"new", "1"}});
    const utimbuf epoch{0, 0};
    ASSERT_EQ(utime((dir_ / "in/epoch").c_str(), &epoch), 0);
    Store(path_, {dir_ / "in/epoch", dir_ / "in/new"});
    Open();
    Trigger(Frame(), "sortByDate");
    EXPECT_EQ(Rows().join(' '), "epoch new");
    EXPECT_EQ(List().view()->model()->index(0, 3).data().toString(), DateTimeText(0));
    Trigger(Frame(), "sortAscending");
    EXPECT_EQ(Rows().join(' '), "new epoch");
}

TEST_F(ListTest, FilesOfOneSecondSortByTheirWholeTime)
{
    WriteTree(dir_ / "in", {{"a", "1"}, {"b", "1"}});
    for (const auto& [name, nanoseconds] : {std::pair{"a", 900'000'000L}, std::pair{"b", 100'000'000L}}) {
        const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "in/" + name).c_str(), times, 0), 0);
    }
    Store(path_, {dir_ / "in/a", dir_ / "in/b"});
    Open();
    Trigger(Frame(), "sortByDate");
    EXPECT_EQ(Rows().join(' '), "b a");
}

TEST_F(ListTest, StyleWidthsAndOrderSurviveARestart)
{
    OpenWith({{"a", "123"}, {"b", "1"}, {"c", "12"}});
    EXPECT_TRUE(Find<QAction>(Frame(), "smallThumbnails").isChecked());
    Press(Qt::Key_4, Qt::ControlModifier);
    const auto header = [this] { return Find<QTreeView>(List(), "details").header(); };
    header()->resizeSection(0, 222);
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, {222 + 20, 5});

    Restart();
    Open();
    EXPECT_EQ(List().view()->objectName(), "details");
    EXPECT_FALSE(Find<QAction>(Frame(), "smallThumbnails").isChecked());
    EXPECT_EQ(header()->sectionSize(0), 222);
    EXPECT_EQ(Rows().join(' '), "a c b");
}

TEST_F(ListTest, ContextMenusFollowTheSelection)
{
    OpenWith({{"a", "1"}, {"b", "2"}, {"f/c", "3"}});
    QWidget& viewport = *List().view()->viewport();
    const QString tail =
        "filter - normalView filteredView - captionBar MENU.VIEW_ARRANGE_BY MENU.VIEW_VIEW_AS";
    ClickRow("a");
    EXPECT_EQ(ContextMenuAt(viewport, RowPoint("b")),
              "decrypt - newFolder rename move delete - view openWith comment - " + tail);
    EXPECT_EQ(SelectedRows(), QStringList{"b"});
    ClickRow("a", Qt::ControlModifier);
    EXPECT_EQ(ContextMenuAt(viewport, RowPoint("b")),
              "decrypt - newFolder move delete - view openWith - " + tail);
    EXPECT_EQ(ContextMenuAt(viewport, viewport.rect().bottomRight()),
              "encrypt - newFolder - view openWith - " + tail);
    EXPECT_TRUE(SelectedRows().isEmpty());

    QTreeWidget& tree = FolderTree();
    EXPECT_EQ(ContextMenuAt(*tree.viewport(), tree.visualItemRect(&FolderItemAt(tree, "f")).center()),
              "expand - encrypt decrypt - newFolder rename move - delete");
    EXPECT_EQ(Rows(), QStringList{"c"});
}

TEST_F(ListTest, ACommandGoesToThePaneThatHasTheFocus)
{
    OpenWith({{"outer/inner/a", "1"}, {"outer/z", "2"}});
    const auto rename_to = [this](const char* name) {
        ExpectDialog("itemNameDialog", [name](QWidget& dialog) {
            Type(dialog, "name", name);
            Click(dialog, "ok");
        });
        Press(Qt::Key_F2);
    };
    ClickFolder("outer");
    rename_to("top");
    Press(Qt::Key_Tab);
    rename_to("below");
    EXPECT_EQ(TreePaths(), (QStringList{"top", "top/below"}));

    Press(Qt::Key_Return);
    EXPECT_EQ(Rows(), QStringList{"a"});
    Press(Qt::Key_Tab);
    ExpectMessage("Delete this folder", "yes");
    Press(Qt::Key_Delete);
    EXPECT_EQ(TreePaths(), QStringList{"top"});
    EXPECT_EQ(Rows(), QStringList{"z"});
    Press(Qt::Key_Backspace);
    EXPECT_EQ(Rows(), QStringList{"top"});
}

TEST_F(ListTest, AReadOnlyContainerOffersNoChange)
{
    OpenWith({{"a", "1"}});
    Restart();
    Open(true);
    // Without a selection the bar offers what comes next, and that is not adding files.
    EXPECT_TRUE(
        WaitUntil([this] { return TextOf(Frame(), "captionText") == Text("BROWSER.CAPTION_TEXT_DECRYPT"); }));
    EXPECT_FALSE(Find<QWidget>(Frame(), "captionButton").isEnabled());
    ClickRow("a");
    EXPECT_EQ(TextOf(Frame(), "statusState"), "Read-only");
    for (const char* action : {"encrypt", "newFolder", "rename", "move", "delete", "fileCompress"})
        EXPECT_FALSE(Find<QAction>(Frame(), action).isEnabled()) << action;
    EXPECT_TRUE(Find<QAction>(Frame(), "decrypt").isEnabled());
    WriteFile(dir_ / "b", "2");
    EXPECT_EQ(Drop(*List().view()->viewport(), {5, 5}, {dir_ / "b"}), Qt::IgnoreAction);
    EXPECT_FALSE(Enters(*List().view()->viewport(), dir_ / "b"));
    EXPECT_FALSE(Enters(*FolderTree().viewport(), dir_ / "b"));
}

} // namespace
} // namespace test
