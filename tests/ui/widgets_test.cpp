#include "support/core/files.h"
#include "support/gui/gui_test.h"
#include "ui/file_types.h"
#include "ui/folder_tree.h"
#include "ui/folder_watcher.h"
#include "ui/icons.h"
#include "ui/marks.h"
#include "ui/property_grid.h"
#include "ui/stream_device.h"
#include "ui/text.h"

#include <QDir>
#include <QImageReader>
#include <QScrollBar>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace velkarn {
namespace {

using namespace test;

class Tree : public GuiTest {
protected:
    Tree()
    {
        for (const char* name : {"a10", "a9/deep", "A9", ".hidden/inside", "bad\xff"})
            MakeDirs(folder_ / name);
        WriteFile(folder_ / "file", "");
        EXPECT_EQ(symlink("a9", (folder_ / "link").c_str()), 0);
    }

    xstring Path(const char* name) const { return xstring::from_native(folder_ / name); }

    static QString Children(FolderTree& tree)
    {
        tree.currentItem()->setExpanded(true);
        QStringList names;
        for (int i = 0; i < tree.currentItem()->childCount(); ++i)
            names << tree.currentItem()->child(i)->text(0).left(3);
        return names.join(' ');
    }

    TempDir folder_;
};

TEST_F(Tree, ListsFoldersInOrderAndKeepsTheirExactPaths)
{
    FolderTree tree({});
    xstring reported;
    tree.OnFolderChanged([&](const xstring& path) { reported = path; });
    for (const char* name : {"a9/deep", "A9", "bad\xff"}) {
        EXPECT_TRUE(tree.SelectFolder(Path(name)));
        EXPECT_EQ(reported, Path(name));
    }
    tree.SelectParent();
    EXPECT_EQ(Children(tree), ".hi A9 a9 a10 bad");

    FolderTree other({.show_hidden = false, .show_links = true});
    other.SelectFolder(Path(""));
    EXPECT_EQ(Children(other), "A9 a9 a10 bad lin");

    EXPECT_FALSE(tree.SelectFolder(Path("gone")));
    EXPECT_EQ(reported, u"");
}

TEST_F(Tree, TheCurrentFolderMovesUpWhenItGoesOutOfSight)
{
    FolderTree tree({.follow_selection = true});
    const xstring top = xstring::from_native(folder_.path());

    tree.SelectFolder(Path("a9/deep"));
    QTreeWidgetItem* branch = tree.currentItem()->parent();
    branch->setExpanded(false);
    EXPECT_EQ(tree.CurrentFolder(), Path("a9"));
    EXPECT_FALSE(branch->isExpanded());

    tree.SelectFolder(Path(".hidden/inside"));
    tree.SetShowHidden(false);
    EXPECT_EQ(tree.CurrentFolder(), top);

    tree.SelectFolder(Path("a10"));
    rmdir((folder_ / "a10").c_str());
    MakeDirs(folder_ / "a1");
    tree.Refresh();
    EXPECT_EQ(tree.CurrentFolder(), top);
    EXPECT_EQ(Children(tree), "a1 A9 a9 bad");
}

TEST_F(Tree, AClickOnTheMarkChangesItAndOneOnTheNameDoesNot)
{
    FolderTree tree({});
    std::set<xstring> chosen;
    tree.SetMarks([&](const xstring& path) { return Icon(chosen.contains(path) ? "dialog-ok" : "unknown"); },
                  [&](const xstring& path) { chosen.insert(path); });
    tree.resize(400, 500);
    ShowWindow(tree);
    tree.SelectFolder(Path("a10"));
    const QRect row = tree.visualItemRect(tree.currentItem());

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(45, 8));
    EXPECT_TRUE(chosen.empty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(8, 8));
    EXPECT_EQ(chosen, std::set{Path("a10")});
    EXPECT_EQ(tree.currentItem()->data(0, kMarkRole).value<QIcon>().cacheKey(), Icon("dialog-ok").cacheKey());
    SaveScreenshot(tree, "tree");

    struct Delegate : MarkDelegate {
        using MarkDelegate::initStyleOption;
        using MarkDelegate::MarkDelegate;
    } delegate(nullptr, {});
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    delegate.initStyleOption(&option, tree.currentIndex());
    EXPECT_TRUE(option.state & QStyle::State_Enabled) << "a folder is not drawn dimmed";
}

TEST_F(Tree, ADeepFolderDoesNotScrollTheNamesSideways)
{
    std::string deep = "a9/deep";
    for (int level = 0; level < 12; ++level)
        deep += "/folder with a long name";
    MakeDirs(folder_ / deep);
    FolderTree tree({});
    tree.resize(200, 300);
    tree.SelectFolder(Path(deep.c_str()));
    ShowWindow(tree);
    ASSERT_GT(tree.horizontalScrollBar()->maximum(), 0);
    for (const int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_End}) {
        EXPECT_EQ(tree.horizontalScrollBar()->value(), 0);
        QTest::keyClick(&tree, static_cast<Qt::Key>(key));
    }
    EXPECT_EQ(tree.horizontalScrollBar()->value(), 0);
}

TEST_F(Tree, AWatchedFolderReportsABurstOnceAndThenTheNextChange)
{
    const QWidget view;
    int reports = 0;
    FolderWatcher watcher(&view, [&] { ++reports; });
    watcher.Watch(Path("bad\xff"));
    for (const char* name : {"bad\xff/1", "bad\xff/2"})
        WriteFile(folder_ / name, "new");
    EXPECT_TRUE(WaitUntil([&] { return reports == 1; }));
    WriteFile(folder_ / "bad\xff/1", "rewritten");
    EXPECT_TRUE(WaitUntil([&] { return reports == 2; }));

    // A file that grows while it stays open, as a container being filled does.
    const int growing = open((folder_ / "bad\xff/2").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(growing, 0);
    ASSERT_EQ(write(growing, "more", 4), 4);
    EXPECT_TRUE(WaitUntil([&] { return reports == 3; }));
    close(growing);
}

using Widgets = GuiTest;

TEST_F(Widgets, GridReportsEachChangeOfTheUserOnceAndNoneOfTheProgram)
{
    PropertyGrid grid;
    QStringList changes;
    const auto watched = [&](Property& row) -> Property& {
        return row.OnChanged([&] { changes << row.value(); });
    };
    grid.SetColumnTitles("Parameter", "Value");
    grid.AddGroup("Cipher");
    Property& mode = watched(grid.AddList("mode", "Mode", {"ECB", "CBC"}));
    watched(grid.AddYesNo("shred", "Shred after"));
    grid.AddGroup("Key");
    Property& password = watched(grid.AddPassword("password", "Password"));
    watched(grid.AddFolder("target", "Target folder"));
    grid.AddFile("keyFile", "Key file", {}).SetEnabled(false);
    grid.resize(500, 260);
    ShowWindow(grid);

    mode.SetValue("Unknown");
    password.SetValue("old");
    EXPECT_EQ(mode.value(), "Unknown");
    EXPECT_EQ(mode.index(), -1);
    SaveScreenshot(grid, "grid");

    const TempDir folder;
    const QString path = QString::fromStdString(folder.path());
    Choose(grid, "mode", "CBC");
    Choose(grid, "mode", "CBC");
    Type(grid, "password", "typed");
    grid.CommitEdits();
    ExpectChooser(path);
    Click(grid, "targetBrowse");
    EXPECT_EQ(changes, (QStringList{"CBC", "typed", path}));
    EXPECT_FALSE(Find(grid, "keyFileBrowse").isEnabled());
}

TEST_F(Widgets, EveryShippedIconDraws)
{
    const QFileInfoList files = QDir(":/icons").entryInfoList();
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& file : files)
        EXPECT_FALSE(QImageReader(file.filePath()).read().isNull()) << qPrintable(file.fileName());
}

TEST_F(Widgets, FileTypesGoByName)
{
    for (const auto& [name, mime] : {std::pair{"/a.b/photo.PNG", "image/png"},
                                     {"all.tar.gz", "application/x-compressed-tar"},
                                     {"Makefile", "text/x-makefile"},
                                     {"my.fs", "application/x-velkarn-fileset-script"},
                                     {".edc", "application/octet-stream"},
                                     {"name.", "application/octet-stream"}}) {
        EXPECT_EQ(FileTypeOf(name).mime, mime) << name;
        EXPECT_FALSE(FileTypeOf(name).icon.isNull()) << name;
    }
    // Looked up once per type, however many items share it.
    EXPECT_EQ(&FileTypeOf("a.png"), &FileTypeOf("b.PNG"));
    EXPECT_EQ(&FileTypeOf("README"), &FileTypeOf("README"));
    EXPECT_EQ(&FileTypeOf("track01"), &FileTypeOf("track02"));
}

TEST_F(Widgets, PicturesPassThroughMemoryStreams)
{
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    xstream stream;
    StreamDevice out(stream);
    ASSERT_TRUE(picture.save(&out, "BMP"));

    StreamDevice in(stream);
    EXPECT_EQ(QImageReader(&in).read(), picture);
    const auto size = stream.size();
    in.seek(1 << 30);
    EXPECT_TRUE(in.read(1).isEmpty());
    EXPECT_EQ(stream.size(), size);
}

TEST(Text, ConversionKeepsEveryCodeUnit)
{
    const xstring name = xstring::from_native("\xEF\xBB\xBF"
                                              "a\xff\xF0\x9F\x94\x91");
    EXPECT_EQ(FromQt(ToQt(name)), name);
    EXPECT_EQ(StripMnemonics("Save && &Close...\tCtrl+S"), "Save & Close");
}

TEST(Text, EachButtonGetsALetterOfItsOwn)
{
    EXPECT_EQ(WithMnemonics({"Ignore", "Ignore All", "Abort"}),
              QStringList({"&Ignore", "Ignore &All", "A&bort"}));
    EXPECT_EQ(WithMnemonics({"Skip", "&Stop", "S"}), QStringList({"S&kip", "&Stop", "S"}));
}

} // namespace
} // namespace velkarn
