// Editors, the clipboard, thumbnails and scanning, through the window.

#include "base/file_system.h"
#include "browser/core/scanner/scan_settings.h"
#include "browser/ui/navigation/known_list.h"
#include "support/browser_window/window_test.h"
#include "support/core/environment.h"
#include "ui/file_clipboard.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>

namespace test {
namespace {

class Viewing : public BrowserWindowTest {
protected:
    /// The Shredder program must finish before the test's folders are taken from under it.
    void CloseAndAwaitShredding()
    {
        app_->CloseAll(CloseMode::Ask);
        EXPECT_TRUE(WaitUntil([&] { return IsDirEmpty(Path(temporary_.path())); }));
    }

    TempDir temporary_;
    ScopedVariable temporary_variable_{"TMPDIR", temporary_.path()};
};

TEST_F(Viewing, ADoubleClickEditsAFileAndTheChangeSurvives)
{
    InstallEditor("echo -n ' edited' >> \"$1\"");
    OpenWith({{"a.txt", "a"}});
    const auto wait_for_editor = [](QWidget& dialog) { SaveScreenshot(dialog, "editor"); };
    ExpectDialog("externalEditorDialog", wait_for_editor);
    ExpectDialog("reencryptDialog", [](QWidget& dialog) {
        SaveScreenshot(dialog, "reencrypt");
        Click(dialog, "neverAsk");
        Click(dialog, "yes");
    });
    DoubleClickRow("a.txt");
    EXPECT_FALSE(setting::kShowReencryptWarning.Get());

    ExpectDialog("openWithDialog", [](QWidget& dialog) {
        SaveScreenshot(dialog, "open-with");
        EXPECT_EQ(Find<QListWidget>(dialog, "programs").currentItem()->text(), "Editor");
        Click(dialog, "cancel");
    });
    Frame().commands().Execute(Command::OpenWith);
    CloseAndAwaitShredding();
    EXPECT_EQ(StoredTree(path_), (Tree{{"a.txt", "a edited"}}));
}

TEST_F(Viewing, ViewAllOpensEveryFileAndWaitsForEditorsThatHandTheirFilesOn)
{
    // Each editor passes its file to one that is already open, here the log, and ends.
    const std::string log = dir_ / "opened";
    InstallEditor("echo \"${1##*/}\" >> '" + log + "'");
    Tree tree;
    QStringList names;
    for (int number = 10; number < 25; ++number) {
        names.append("f" + QString::number(number) + ".txt");
        tree[names.back().toStdString()] = "x";
    }
    OpenWith(tree);
    ExpectDialog("externalEditorDialog", [](QWidget& dialog) {
        EXPECT_TRUE(WaitUntil([&] { return TextOf(dialog, "prompt") == Text("BROWSER.EDITOR_HANDED_OFF"); }));
        EXPECT_THAT(CutOffLabels(dialog), testing::IsEmpty());
        SaveScreenshot(dialog, "handed-off");
        Click(dialog, "ok");
    });
    Frame().commands().Execute(Command::ViewAll);
    QStringList lines = QString::fromStdString(ReadFile(log)).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, names);
    CloseAndAwaitShredding();
}

TEST_F(Viewing, CopiedItemsReachOtherProgramsButNotContainers)
{
    OpenWith({{"d/a", "1"}});
    ClickRow("d");
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_V, Qt::ControlModifier);
    const xstring copy = FilePathsOf(QGuiApplication::clipboard()->mimeData()).at(0);
    EXPECT_EQ(Snapshot(std::string(copy.native())), (Tree{{"a", "1"}}));
    EXPECT_FALSE(app_->FindDocument(Path(path_))->IsModified());

    // Nothing selected: Copy is off, and the list does not copy its current row's name instead.
    ClickRow("d", Qt::ControlModifier);
    ASSERT_FALSE(Frame().commands().ActionOf(Command::Copy)->isEnabled());
    QGuiApplication::clipboard()->setText("before");
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    CloseAndAwaitShredding();
}

TEST_F(Viewing, ThumbnailsFillInAndClosingMeanwhileIsSafe)
{
    QImage picture(900, 900, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QBuffer png;
    picture.save(&png, "png");
    Tree tree{{"0 broken.png", "text"}, {"1.png", png.data().toStdString()}};
    for (int number = 0; number < 40; ++number)
        tree["many/" + std::to_string(number) + ".png"] = tree["1.png"];
    OpenWith(tree);

    for (const Command size : {Command::SmallThumbnails, Command::LargeThumbnails}) {
        Frame().commands().Execute(size);
        EXPECT_TRUE(WaitUntil([&] {
            const QAbstractItemModel& model = *List().view()->model();
            const int side = List().PictureSize();
            const QImage shown =
                model.index(2, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(side).toImage();
            return shown.width() == side && shown.pixelColor(2, 2).green() > 240 &&
                   shown.pixelColor(2, 2).red() < 20;
        }));
    }
    Frame().commands().Execute(Command::SmallThumbnails);
    DoubleClickRow("many");
    Frame().grab();
    app_->CloseAll(CloseMode::Ask);
}

/// Counts the pictures of icons that the style is asked to make, which would be copies in memory of its own.
class IconCopyCounter final : public QProxyStyle {
public:
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override
    {
        ++copies;
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }

    mutable int copies = 0;
};

TEST_F(Viewing, AThumbnailIsDrawnSelectedOrDimmedWithoutACopyOfItsPicture)
{
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QBuffer png;
    picture.save(&png, "png");
    OpenWith({{"1.png", png.data().toStdString()}});
    Frame().commands().Execute(Command::SmallThumbnails);
    const int side = List().PictureSize();
    const auto icon = [&] {
        return List().view()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    };
    const auto green = [](const QImage& image, int x, int y) {
        return image.pixelColor(x, y).green() > 200 && image.pixelColor(x, y).red() < 60;
    };
    ASSERT_TRUE(WaitUntil([&] { return green(icon().pixmap(side).toImage(), side / 2, side / 2); }));

    auto* counter = new IconCopyCounter;
    QApplication::setStyle(counter);
    ClickRow("1.png");
    Frame().grab();
    SaveScreenshot(Frame(), "thumbnail-selected");
    QImage drawn(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected, QIcon::Disabled, QIcon::Active})
        icon().paint(&painter, drawn.rect(), Qt::AlignCenter, mode);
    painter.end();
    EXPECT_EQ(counter->copies, 0);
    // In a square of its side in the middle, as wide as that and half as high.
    for (const auto& [x, y] : {std::pair(side / 4, side), {side, side / 2 + side / 8}})
        EXPECT_EQ(drawn.pixelColor(x, y), Qt::white) << x << "," << y;
    EXPECT_TRUE(green(drawn, side, side) && green(drawn, side / 2 + 2, side));
    app_->CloseAll(CloseMode::Ask);
}

TEST_F(Viewing, AFolderScanListsWhatItFindsOrSaysThatThereIsNothing)
{
    const auto scan = [&] {
        ExpectChooser(QString::fromStdString(dir_.path()));
        ExpectDialog("folderScanDialog", [](QWidget& dialog) { SaveScreenshot(dialog, "scan"); });
    };
    Frame().SelectNavigationTab(NavigationTab::OpenContainers);
    scan();
    ExpectMessage(Text("BROWSER.FOLDER_SCAN_NOTHING_FOUND"));
    Click(Frame(), "scanButton");

    MakeDirs(dir_ / "sub");
    NewStorage(dir_ / "sub/real.bin")->Close();
    scan();
    Click(Frame(), "scanButton");
    EXPECT_EQ(Frame().GetActiveNavigationTab(), NavigationTab::KnownContainers);
    EXPECT_TRUE(WaitUntil([&] { return Frame().known_list().model()->rowCount() == 1; }));
}

TEST_F(Viewing, ScanningOptionsShowTheScannersDefaultsAndStoreAList)
{
    ExpectDialog("scanningOptionsDialog", [](QWidget& dialog) {
        SaveScreenshot(dialog, "scan-options");
        EXPECT_TRUE(Find<QAbstractButton>(dialog, "wholeDrive").isChecked());
        Click(dialog, "recentOnly");
        Click(dialog, "trees");
        Click(dialog, "ok");
    });
    ExpectDialog("folderListDialog", [](QWidget& dialog) {
        Click(dialog, "add");
        SaveScreenshot(dialog, "scan-list");
        Click(dialog, "ok");
    });
    ExpectChooser(QString::fromStdString(dir_.path()));
    Frame().commands().Execute(Command::ScanningOptions);
    EXPECT_EQ(setting::kScanTrees.Get(), std::set{Path(dir_.path())});
    EXPECT_TRUE(setting::kScanRecentOnly.Get() && !setting::kScanHomeDrive.Get());
}

} // namespace
} // namespace test
