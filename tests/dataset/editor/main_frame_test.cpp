#include "base/file_system.h"
#include "dastrel_fixture.h"
#include "dataset/editor/background.h"
#include "dataset/editor/mark_icons.h"
#include "suite/folders.h"
#include "support/core/environment.h"
#include "support/core/process.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/marks.h"
#include "ui/single_instance.h"

#include <QAction>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

namespace velkarn::dastrel {
namespace {

using enum dslib::action;
using dslib::DatasetFile;
using test::Find;
using test::Path;
using Tree = std::map<std::string, std::string>;

class MainFrameTest : public DastrelTest {
protected:
    FolderTree& tree() const { return Find<FolderTree>(child(), "folderTree"); }
    QTreeView& list() const { return Find<QTreeView>(child(), "fileDetails"); }

    QModelIndex Row(const QString& name) const
    {
        return list()
            .model()
            ->match(list().model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly)
            .value(0);
    }

    static void ClickMark(QAbstractItemView& view, const QModelIndex& index)
    {
        view.scrollTo(index);
        const QRect cell = view.visualRect(index);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          {cell.left() + kMarkSize / 2, cell.center().y()});
    }

    static bool Shows(const QModelIndex& index, SelectionState state)
    {
        return index.data(kMarkRole).value<QIcon>().cacheKey() == MarkIcon(state).cacheKey();
    }

    void ExpectStatisticsToPass()
    {
        ExpectDialog("statisticsDialog", [](QWidget& dialog) {
            ASSERT_TRUE(test::WaitUntil([&] { return !dialog.isVisible(); }));
        });
    }
};

TEST_F(MainFrameTest, ABackupIsMarkedSavedReopenedCountedAndMade)
{
    for (const char* name : {"data/a.txt", "data/b.tmp", "data/private.txt", "data/sub/c.txt"})
        test::WriteFile(folder / name, "12345");
    New("COMMON.ENCRYPTED_BACKUP");
    ASSERT_TRUE(tree().SelectFolder(Path(folder / "data")));
    ClickMark(tree(), tree().currentIndex());
    ClickMark(tree(), tree().currentIndex());
    ClickMark(list(), Row("private.txt"));
    EXPECT_TRUE(Shows(tree().currentIndex(), {check_path, true}));
    ExpectDialog("fileMaskDialog", [](QWidget& dialog) {
        test::Type(dialog, "mask", ".tmp");
        test::Click(dialog, "ok");
    });
    test::Click(Find(child(), "excludes"), "add");
    test::Choose(child(), "naming", Text("DASTREL.PROP_NAMING_NAME"));
    test::Choose(child(), "keyMaterial", Text("DASTREL.PROP_KEY_MATERIAL_PASSWORD"));
    test::Type(child(), "password", test::kPassword);
    ExpectSaveAs("  My   Job ");
    test::Trigger(frame, "save");
    EXPECT_TRUE(frame.windowTitle().startsWith("My Job - "));
    EXPECT_FALSE(Find<QAction>(frame, "save").isEnabled());
    test::Trigger(frame, "close");
    EXPECT_TRUE(Find(frame, "background").isVisible());
    EXPECT_FALSE(Find<QAction>(frame, "encrypt").isEnabled());

    test::Trigger(frame, "recent1");
    ASSERT_TRUE(tree().SelectFolder(Path(folder / "data")));
    EXPECT_TRUE(Shows(Row("a.txt"), {check_path}));
    EXPECT_TRUE(Shows(Row("private.txt"), {exclude_path}));
    EXPECT_EQ(test::TextOf(child(), "password"), test::kPassword);
    EXPECT_EQ(Find<QLineEdit>(child(), "password").echoMode(), QLineEdit::Password);
    ExpectDialog("statisticsDialog", [](QWidget& dialog) {
        ASSERT_TRUE(test::WaitUntil([&] { return Find(dialog, "ok").isVisible(); }));
        EXPECT_EQ(test::TextOf(dialog, "bytes"), "10");
        test::Click(dialog, "ok");
    });
    test::Trigger(frame, "calcSize");

    const std::string backup = (GetBackupTargetDir() + u"My Job.ebk").native();
    ExpectDialog("statisticsDialog", "cancel");
    test::Trigger(frame, "encrypt");
    EXPECT_FALSE(test::Exists(backup));
    ExpectStatisticsToPass();
    test::Trigger(frame, "encrypt");
    EXPECT_EQ(test::StoredTree(backup),
              (Tree{{"a.txt", "12345"}, {"sub", "<folder>"}, {"sub/c.txt", "12345"}}));
}

TEST_F(MainFrameTest, AFilesetIsOpenedFromItsFolderAndEncrypted)
{
    test::WriteFile(folder / "secret", "x");
    const xstring script = dslib::DatasetPath(DatasetFile::FilesetScript, u"Set");
    dslib::WriteFilesetScript(script, {{{Path(folder / "secret"), include_path}}});
    ExpectDialog("openDatasetDialog", [](QWidget& dialog) {
        EXPECT_EQ(test::TextOf(dialog, "type"), Text("COMMON.ENCRYPTED_FILESET"));
        EXPECT_FALSE(Find(dialog, "elsewhere").isVisible());
        EXPECT_FALSE(Find(dialog, "ok").isEnabled());
        Find<QListWidget>(dialog, "scripts").setCurrentRow(0);
        test::Click(dialog, "ok");
    });
    test::Trigger(frame, "open");
    frame.OpenDocumentFile(script);
    EXPECT_EQ(Find<QTabWidget>(frame, "documents").count(), 1);
    EXPECT_EQ(Find<QTabWidget>(child(), "properties").count(), 2);

    child().document().exclude_masks().insert(u"*.tmp");
    child().document().SetModifiedFlag();
    ExpectStatisticsToPass();
    ExpectDialog("keyDialog", "cancel");
    ExpectMessage("User-requested abort.");
    test::Trigger(frame, "encrypt");
    EXPECT_TRUE(test::Exists(folder / "secret"));
    EXPECT_EQ(dslib::ReadFilesetScript(script).exclude_masks.size(), 1u) << "a stale script would be stored";

    ExpectStatisticsToPass();
    ExpectDialog("keyDialog", [](QWidget& dialog) {
        test::Type(dialog, "VrapiPasswordControl", test::kPassword);
        test::Type(dialog, "reenter", test::kPassword);
        test::Click(dialog, "ok");
    });
    test::Trigger(frame, "encrypt");
    EXPECT_TRUE(test::Eventually([&] { return IsDirEmpty(Path(folder.path())); }));
    EXPECT_EQ(test::StoredTree(dslib::DatasetPath(DatasetFile::EncryptedFileset, u"Set").native()),
              (Tree{{"secret", "x"}}));
}

TEST_F(MainFrameTest, HalfAKeyStartsNoBackup)
{
    Open("Password=secret");
    test::Choose(child(), "keyMaterial", Text("DASTREL.PROP_KEY_MATERIAL_PROTECTED_KEY"));
    ExpectMessage(Text("DASTREL.ERR_KEY_MATERIAL"));
    test::Trigger(frame, "encrypt");
}

TEST_F(MainFrameTest, ChangesAreGivenUpOnlyByNo)
{
    Open("Naming=Date");
    test::Choose(child(), "keyMaterial", Text("DASTREL.PROP_KEY_MATERIAL_PASSWORD"));
    const QString question = Text("DASTREL.SAVE_PROMPT", u"Job");

    ExpectMessage(question, "yes");
    ExpectDialog("saveAsDialog", "cancel");
    EXPECT_FALSE(frame.close());
    ExpectMessage(question, "yes");
    ExpectSaveAs("Other");
    ExpectMessage(Text("DASTREL.ERR_KEY_MATERIAL"));
    test::Trigger(frame, "close");
    ExpectDialog("messageBox", [](QWidget& box) { test::PressKey(box, Qt::Key_Escape); });
    test::Trigger(frame, "exit");
    ASSERT_TRUE(frame.isVisible() && frame.ActiveChild());
    EXPECT_EQ(document().Title(), u"Job *");

    ExpectMessage(question, "no");
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(test::ReadFile(folder / "Job.bk"), "Naming=Date");
}

TEST_F(MainFrameTest, AnUnaskedEndSavesEveryChangedScriptAndOverwritesNoOther)
{
    Open("Naming=Date");
    test::Choose(child(), "keyMaterial", Text("DASTREL.PROP_KEY_MATERIAL_PASSWORD"));
    New("COMMON.ENCRYPTED_BACKUP");
    document().SetModifiedFlag();
    const xstring name = document().name();
    const std::string taken = dslib::DatasetPath(DatasetFile::BackupScript, name).native();
    test::WriteFile(taken, "Naming=Date");

    frame.SaveAllUnattended();
    EXPECT_NE(test::ReadFile(folder / "Job.bk"), "Naming=Date");
    EXPECT_EQ(test::ReadFile(taken), "Naming=Date");
    EXPECT_EQ(document().path(), dslib::DatasetPath(DatasetFile::BackupScript, name + u" (2)"));
    EXPECT_FALSE(document().IsModified());
    EXPECT_TRUE(frame.close());
}

TEST_F(MainFrameTest, ScriptsMayLieElsewhere)
{
    New("COMMON.ENCRYPTED_BACKUP");
    ExpectDialog("saveAsDialog", [](QWidget& dialog) {
        test::Type(dialog, "name", "a/b*");
        EXPECT_EQ(test::TextOf(dialog, "name"), "ab*");
        test::Click(dialog, "elsewhere");
    });
    ExpectMessage(Text("DASTREL.ERR_INVALID_DATASET_NAME_CHAR"));
    ExpectChooser(QString::fromStdString(folder / "There"));
    test::Trigger(frame, "saveAs");
    EXPECT_EQ(dslib::ReadBackupScript(Path(folder / "There.bk")).job.naming, dslib::naming::name_date);

    test::WriteFile(folder / "Bad.bk", "Colour=red");
    ExpectDialog("openDatasetDialog", "elsewhere");
    ExpectChooser(QString::fromStdString(folder / "Bad.bk"));
    ExpectMessage("Invalid script command");
    test::Trigger(frame, "open");
    EXPECT_EQ(document().name(), u"There");
}

TEST_F(MainFrameTest, TheListFollowsTheDiskAndNamesABadEntryOnce)
{
    test::WriteFile(folder / "sub/file", "");
    Open("IncludeFiles=" + folder / "sub/file");
    ASSERT_TRUE(tree().SelectFolder(Path(folder.path())));
    list().setCurrentIndex(Row("sub"));
    ExpectMessage(Text("DASTREL.ERR_INVALID_FILE_SELECTION_STATE"));
    QTest::keyClick(&list(), Qt::Key_Return);
    ASSERT_TRUE(WaitForDialogs());
    EXPECT_EQ(tree().CurrentFolder(), Path(folder / "sub"));

    test::WriteFile(folder / "sub/new", "");
    ASSERT_TRUE(test::WaitUntil([&] { return Row("new").isValid(); }));
    ClickMark(list(), Row("file"));
    EXPECT_TRUE(Shows(Row("file"), {exclude_path}));
}

TEST_F(MainFrameTest, AFileThatNoProgramOpensIsNamedWithTheReason)
{
    test::WriteFile(folder / "a.odd", "");
    Open("");
    ASSERT_TRUE(tree().SelectFolder(Path(folder.path())));
    const test::ScopedVariable path("PATH", folder / "no-programs");
    list().setCurrentIndex(Row("a.odd"));
    ExpectMessage(Text("BROWSER.ERR_ASSOCIATED_PROGRAM") + '\n' + QString::fromStdString(folder / "a.odd") +
                  "\nThis desktop has no program that opens files");
    QTest::keyClick(&list(), Qt::Key_Return);
    ASSERT_TRUE(WaitForDialogs());
}

TEST_F(MainFrameTest, ADoubleClickOnAMarkMakesTwoStepsAndOpensNothing)
{
    test::MakeDirs(folder / "sub");
    Open("");
    ASSERT_TRUE(tree().SelectFolder(Path(folder.path())));
    ASSERT_TRUE(test::WaitUntil([&] { return child().sizes().front() == 200; }));
    const QPoint mark(kMarkSize / 2, list().visualRect(Row("sub")).center().y());
    QTest::mouseDClick(frame.windowHandle(), Qt::LeftButton, {}, list().viewport()->mapTo(&frame, mark));
    EXPECT_EQ(tree().CurrentFolder(), Path(folder.path()));
    EXPECT_TRUE(Shows(Row("sub"), {check_path}));
}

TEST_F(MainFrameTest, PanesAndColumnsKeepTheirSizes)
{
    New("COMMON.ENCRYPTED_FILESET");
    ASSERT_TRUE(test::WaitUntil([&] { return child().sizes().front() == 200; }));
    EXPECT_EQ(Find(child(), "fileList").height(), 360);
    child().setSizes({300, child().width() - child().handleWidth() - 300});
    Find<FileListView>(child(), "fileList").SetColumnWidth(FileColumn::Size, 111);
    Find<FileListView>(child(), "fileList").SortBy(FileColumn::Date, false);
    test::Trigger(frame, "close");
    New("COMMON.ENCRYPTED_FILESET");
    const auto& files = Find<FileListView>(child(), "fileList");
    EXPECT_TRUE(test::WaitUntil([&] { return child().sizes().front() == 300; }));
    EXPECT_EQ(files.ColumnWidth(FileColumn::Size), 111);
    EXPECT_TRUE(files.model().sort_column() == FileColumn::Date && !files.model().ascending());

    for (const auto& [height, list_height] : {std::pair{600, 360}, {300, 225}, {100, 90}})
        EXPECT_EQ(FitListHeight(360, height), list_height);
}

TEST_F(MainFrameTest, ASecondCopyOnlyWakesTheFirst)
{
    SingleInstance first("DASTREL_ACTIVATE_ME_MUTEX", "DASTREL_ACTIVATE_ME_MSG");
    ASSERT_TRUE(first.Claim());
    std::optional<xstring> handed;
    first.OnHandOver([&](const xstring& argument) { handed = argument; });
    test::Process second({test::ProgramPath("Dastrel"), "Job.bk"},
                         {.folder = {}, .environment = {"QT_QPA_PLATFORM=offscreen"}});
    ASSERT_TRUE(test::WaitUntil([&] { return handed && !second.running(); }));
    EXPECT_EQ(second.wait().exit_code, 0);
    EXPECT_EQ(*handed, u"");
}

TEST_F(MainFrameTest, TheReliefDarkensWhereTheLowerLeftIsDarker)
{
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(10, 10, 10, 10, Qt::black);
    const QImage relief = Embossed(picture);
    EXPECT_EQ(qGray(relief.pixel(0, 0)), 128);
    EXPECT_EQ(qGray(relief.pixel(15, 15)), 128);
    EXPECT_LT(qGray(relief.pixel(15, 10)), 128);
    EXPECT_LT(qGray(relief.pixel(19, 15)), 128);
    EXPECT_GT(qGray(relief.pixel(15, 19)), 128);
}

} // namespace
} // namespace velkarn::dastrel
