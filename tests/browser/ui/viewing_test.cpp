// Editors, the clipboard, thumbnails and scanning, through the window.

#include "base/file_system.h"
#include "browser/core/scanner/scan_settings.h"
#include "browser/ui/app/leftover_copies.h"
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
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace test {
namespace {

using testing::HasSubstr;

class Viewing : public BrowserWindowTest {
protected:
    /// The Shredder program must finish before the test's folders are taken from under it.
    void CloseAndAwaitShredding()
    {
        app_->CloseAll(CloseMode::Ask);
        EXPECT_TRUE(WaitUntil([&] { return IsDirEmpty(Path(temporary_.path())); }));
    }

    /// A desktop whose opener finds no program for anything.
    void OpenNothing()
    {
        WriteFile(dir_ / "bin/xdg-open", "#!/bin/sh\nexit 3\n");
        chmod((dir_ / "bin/xdg-open").c_str(), 0755);
        path_variable_.emplace("PATH", dir_ / "bin:/usr/bin:/bin");
    }

    TempDir temporary_;
    ScopedVariable temporary_variable_{"TMPDIR", temporary_.path()};
    std::optional<ScopedVariable> path_variable_;
};

/// A window that waits beside the others, and so comes unannounced.
QWidget* ShownWindow(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            return window;
    return nullptr;
}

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

TEST_F(Viewing, AFileThatNoProgramOpensIsAnErrorAndItsCopiesGoAtOnce)
{
    OpenNothing();
    OpenWith({{"a.zzq", "a"}, {"b.zzq", "b"}});
    for (const Command command : {Command::View, Command::ViewAll}) {
        ClickRow("a.zzq");
        if (command == Command::ViewAll)
            Press(Qt::Key_A, Qt::ControlModifier);
        // The window is not held while the desktop looks for a program; its answer comes to the waiting box,
        // which then closes by itself.
        ExpectDialog("externalEditorDialog", [](QWidget& dialog) {
            const QPointer<QWidget> waiting(&dialog);
            EXPECT_TRUE(WaitUntil([&] { return !waiting || !waiting->isVisible(); }));
        });
        for (const char* name : {"a.zzq", "b.zzq"}) {
            if (command == Command::ViewAll || name == std::string("a.zzq"))
                ExpectDialog("messageBox", [name](QWidget& box) {
                    SaveScreenshot(box, "no-program");
                    EXPECT_THAT(
                        box.findChild<QLabel*>("qt_msgbox_label")->text().toStdString(),
                        testing::AllOf(HasSubstr(Text("BROWSER.ERR_ASSOCIATED_PROGRAM").toStdString()),
                                       HasSubstr(name), HasSubstr("no program for this kind")));
                    Click(box, "ok");
                });
        }
        Frame().commands().Execute(command);
        ASSERT_TRUE(WaitForDialogs()) << int(command);
        EXPECT_TRUE(WaitUntil([&] { return IsDirEmpty(Path(temporary_.path())); })) << int(command);
    }
    CloseAndAwaitShredding();
}

TEST_F(Viewing, AnEditThatCannotBeStoredIsNamedNowAndAtEachStartUntilTheUserShredsIt)
{
    // The editor stays open, as it does while its user is away, and the desktop cannot show folders.
    const std::string edited = dir_ / "edited";
    InstallEditor("echo -n ' edited' >> \"$1\"; touch '" + edited + "'; exec sleep 30 >/dev/null 2>&1");
    OpenNothing();
    OpenWith({{"a.txt", "a"}});
    app_->CloseAll(CloseMode::Ask);
    Open(true);
    // The idle close ends the wait for the editor, and then the question whether to shred the change.
    ExpectDialog("externalEditorDialog", [&](QWidget&) {
        ASSERT_TRUE(WaitUntil([&] { return Exists(edited); }));
        EXPECT_FALSE(app_->Lock());
    });
    ExpectDialog("messageBox", [this](QWidget&) { EXPECT_FALSE(app_->Lock()); });
    DoubleClickRow("a.txt");
    ASSERT_TRUE(WaitForDialogs());
    EXPECT_TRUE(app_->Lock());
    EXPECT_FALSE(app_->HasDocuments());
    const Tree kept = Snapshot(temporary_.path());
    ASSERT_EQ(kept.size(), 2u);
    const QString folder = QString::fromStdString(temporary_.path() + '/' + kept.begin()->first);
    EXPECT_EQ(kept.rbegin()->second, "a edited");
    QWidget* box = ShownWindow("lastingMessageBox");
    ASSERT_TRUE(box);
    SaveScreenshot(*box, "kept-now");
    EXPECT_TRUE(box->findChild<QLabel*>("qt_msgbox_label")->text().contains(folder));
    Click(*box, "ok");

    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(EndRecordedRun(), 1);
        SettleLeftoverCopies(&Frame());
        QWidget* dialog = ShownWindow("keptCopiesDialog");
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(app_->Lock());
        ASSERT_TRUE(dialog->isVisible()) << "the idle close leaves it";
        SaveScreenshot(*dialog, "kept-at-start");
        EXPECT_TRUE(TextOf(*dialog, "prompt").contains(folder));
        ExpectMessage(folder);
        Click(*dialog, "open");
        ASSERT_TRUE(WaitForDialogs());
        ASSERT_TRUE(dialog->isVisible());
        if (start == 0) {
            Click(*dialog, "close");
            continue;
        }
        ExpectDialog("messageBox", "no");
        Click(*dialog, "shred");
        ASSERT_TRUE(WaitForDialogs());
        EXPECT_EQ(Snapshot(temporary_.path()), kept);
        ExpectDialog("messageBox", "yes");
        Click(*dialog, "shred");
        ASSERT_TRUE(WaitForDialogs());
    }
    EXPECT_TRUE(WaitUntil([&] { return IsDirEmpty(Path(temporary_.path())); }));
    EXPECT_EQ(PlaintextRecords(), Names{});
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
