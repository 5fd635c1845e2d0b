#include "base/targets.h"
#include "support/browser_window/window_test.h"
#include "support/core/process.h"
#include "ui/file_clipboard.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTreeWidget>

#include <filesystem>

namespace test {
namespace {

class EditingTest : public BrowserWindowTest {
protected:
    void FilterBy(const QString& masks)
    {
        ExpectDialog("filterDialog", [masks](QWidget& dialog) {
            Type(dialog, "names", masks);
            Click(dialog, "filter");
        });
        Press(Qt::Key_F, Qt::ControlModifier);
    }

    /// Decrypts the selection with this command, and returns what it wrote.
    Tree Extract(const char* command)
    {
        const TempDir out;
        ExpectChooser(QString::fromStdString(out.path()));
        Trigger(Frame(), command);
        return Snapshot(out.path());
    }
};

TEST_F(EditingTest, OnlyAMoveCostsTheOriginalsAndItsSourceIsToldCopy)
{
    OpenWith({{"folder", "<folder>"}});
    const std::string in = dir_ / ("in/" + std::string(200, 'a') + '/' + std::string(200, 'b'));
    WriteTree(in, {{"list", "1"}, {"list+ctrl", "2"}, {"tree", "3"}, {"tree+shift", "4"}, {"cut", "5"}});

    QWidget& list = *List().view()->viewport();
    EXPECT_EQ(Drop(list, {5, 5}, {in + "/list"}), Qt::CopyAction);
    EXPECT_EQ(Drop(list, {5, 5}, {in + "/list+ctrl"}, Qt::ControlModifier), Qt::CopyAction);
    QGuiApplication::clipboard()->setMimeData(NewFileMimeData({Path(in + "/cut")}, Transfer::Move));
    Press(Qt::Key_V, Qt::ControlModifier);

    QWidget& tree = *FolderTree().viewport();
    const QPoint folder = FolderTree().visualItemRect(&FolderItemAt(FolderTree(), "folder")).center();
    EXPECT_EQ(Drop(tree, tree.rect().bottomLeft(), {in + "/tree"}), Qt::IgnoreAction);
    EXPECT_EQ(Drop(tree, folder, {in + "/tree"}), Qt::CopyAction);
    EXPECT_EQ(Drop(tree, folder, {in + "/tree+shift"}, Qt::ShiftModifier), Qt::CopyAction);
    EXPECT_EQ(Snapshot(in).size(), 5u);

    ASSERT_TRUE(Frame().close());
    EXPECT_EQ(StoredTree(path_), (Tree{{"cut", "5"},
                                       {"folder", "<folder>"},
                                       {"folder/tree", "3"},
                                       {"folder/tree+shift", "4"},
                                       {"list", "1"},
                                       {"list+ctrl", "2"}}));
    EXPECT_TRUE(Eventually([&] { return std::distance(std::filesystem::directory_iterator(in), {}) == 2; }));
    EXPECT_EQ(Snapshot(in), (Tree{{"list+ctrl", "2"}, {"tree", "3"}}));
}

TEST_F(EditingTest, CtrlStillCopiesWhenItComesUpWithTheButton)
{
    OpenWith({{"a", "1"}});
    WriteTree(dir_ / "in", {{"copied", "2"}, {"moved", "3"}});
    QWidget& list = *List().view()->viewport();
    Drop(list, {5, 5}, {dir_ / "in/copied"}, Qt::ControlModifier, true);
    Drop(list, {5, 5}, {dir_ / "in/moved"});

    ASSERT_TRUE(Frame().close());
    const auto count = [&] { return std::distance(std::filesystem::directory_iterator(dir_ / "in"), {}); };
    EXPECT_TRUE(Eventually([&] { return count() < 2; }));
    EXPECT_EQ(Snapshot(dir_ / "in"), (Tree{{"copied", "2"}}));
}

TEST_F(EditingTest, TheTreeFollowsAMergeFromEitherPane)
{
    for (const bool from_tree : {false, true}) {
        path_ = dir_ / (from_tree ? "tree.edc" : "list.edc");
        OpenWith({{"x/clash", "new"}, {"x/sub/deep/a", "1"}, {"to/x/clash", "old"}, {"to/x/own/b", "2"}});
        from_tree ? ClickFolder("x") : ClickRow("x");
        ExpectDialog("destinationFolderDialog", [](QWidget& dialog) {
            auto& folders = Find<QTreeWidget>(dialog, "folders");
            folders.setCurrentItem(&FolderItemAt(folders, "to"));
            Click(dialog, "ok");
        });
        ExpectDialog("replaceDialog", "skip");
        Press(Qt::Key_M, Qt::ControlModifier);

        const std::map<QString, QString> contents = {
            {"to", "x"},          {"to/x", "own sub clash"}, {"to/x/own", "b"},
            {"to/x/sub", "deep"}, {"to/x/sub/deep", "a"},    {"x", "clash"}};
        std::map<QString, QString> shown;
        for (const QString& folder : TreePaths()) {
            ClickFolder(folder);
            shown[folder] = Rows().join(' ');
        }
        EXPECT_EQ(shown, contents) << from_tree;
    }
}

TEST_F(EditingTest, AResultCanBeLocatedAndADeletedOneOnlyRead)
{
    OpenWith({{"a.txt", "1"}, {"f/g/b.txt", "2"}, {"f/c.md", "3"}});
    FilterBy("*.txt");
    EXPECT_EQ(Rows(), (QStringList{"a.txt", "b.txt"}));
    ClickRow("b.txt");
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(FolderTree().currentItem()->text(0), "g");
    EXPECT_EQ(SelectedRows(), QStringList{"b.txt"});

    ExpectMessage("Delete the selected", "yes");
    Press(Qt::Key_Delete);
    EXPECT_FALSE(Find<QAction>(Frame(), "filteredView").isEnabled());
    Trigger(Frame(), "showDeleted");
    ClickRow("b.txt");
    for (const char* action : {"rename", "locate", "delete", "paste", "newFolder"})
        EXPECT_FALSE(Find<QAction>(Frame(), action).isEnabled()) << action;
    EXPECT_EQ(Extract("decrypt"), (Tree{{"b.txt", "2"}}));
}

TEST_F(EditingTest, EachPaneDecryptsItsChoiceToTheRightPlace)
{
    OpenWith({{"top.txt", "1"}, {"dup/uniq.txt", "2"}, {"dup/deep/x.txt", "3"}, {"other/uniq.txt", "4"}});
    // What the list shows keeps its path below the destination, and the tree's folder comes itself.
    ClickFolder("dup");
    ClickRow("uniq.txt");
    EXPECT_EQ(Extract("decrypt"), (Tree{{"dup", "<folder>"}, {"dup/uniq.txt", "2"}}));
    ClickFolder("dup/deep");
    EXPECT_EQ(Extract("decrypt"), (Tree{{"deep", "<folder>"}, {"deep/x.txt", "3"}}));

    // Results from many folders keep theirs too, so that files of one name neither meet nor lose their place.
    FilterBy("uniq.txt");
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(
        Extract("decrypt"),
        (Tree{{"dup", "<folder>"}, {"dup/uniq.txt", "2"}, {"other", "<folder>"}, {"other/uniq.txt", "4"}}));
}

TEST_F(EditingTest, ABackupRestoresFromTheTreeAndFromTheResults)
{
    const std::string documents = GetTargetPath(TARGETS::Documents).native();
    WriteTree(documents, {{"notes/a.txt", "1"}, {"notes/b.md", "2"}});
    path_ = dir_ / "test.ebk";
    Store(path_, {documents + "/notes"}, StorageKind::Backup);
    std::filesystem::remove_all(documents + "/notes");
    Open();

    ClickFolder("");
    Press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Snapshot(documents + "/notes"), (Tree{{"a.txt", "1"}, {"b.md", "2"}}));
    FilterBy("*.md");
    ClickRow("b.md");
    EXPECT_EQ(Extract("restoreTo"), (Tree{{"notes", "<folder>"}, {"notes/b.md", "2"}}));
}

} // namespace
} // namespace test
