#include "browser/core/settings.h"
#include "browser/ui/dialogs/qt_document_dialogs.h"
#include "support/browser/document_test.h"
#include "support/gui/gui_test.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/list_cells.h"
#include "ui/text.h"

#include <sys/stat.h>
#include <unistd.h>

namespace test {
namespace {

class ItemSelector : public GuiTest {
protected:
    ItemSelector()
    {
        WriteTree(dir_.path(), {{"a.txt", "1"},
                                {"b.md", "22"},
                                {"c.doc", "333"},
                                {".d.txt", "4444"},
                                {"folder/sub/e", "55555"}});
        EXPECT_EQ(mkfifo((dir_ / "pipe.txt").c_str(), 0600), 0);
        EXPECT_EQ(symlink("..", (dir_ / "folder/loop").c_str()), 0);
    }

    std::optional<ItemSelection> Select() { return dialogs_.SelectItems({"Select", "Shred", true}); }
    void GoToFolder(QWidget& dialog)
    {
        Find<FolderTree>(dialog, "folderTree").SelectFolder(Path(dir_.path()));
    }
    void ExpectMasks(const char* masks)
    {
        ExpectDialog("maskDialog", [masks](QWidget& dialog) {
            Type(dialog, "masks", masks);
            Click(dialog, "ok");
        });
    }

    TempDir dir_;
    QtDocumentDialogs dialogs_;
};

TEST_F(ItemSelector, SelectsByMaskButNeverASpecialOrHiddenFileThatIsNotShown)
{
    ExpectDialog("itemSelector", [&](QWidget& dialog) {
        GoToFolder(dialog);
        for (const char* button : {"hidden", "selectByMask", "deselectByMask", "checkBox", "ok"})
            Click(dialog, button);
    });
    ExpectMasks("*.txt;; *.MD;c.*");
    ExpectMasks("*.doc");
    const ItemSelection selection = Select().value();
    EXPECT_THAT(selection.paths, testing::ElementsAre(Path(dir_ / "a.txt"), Path(dir_ / "b.md")));
    EXPECT_FALSE(selection.checked);
}

TEST_F(ItemSelector, ShowsHiddenItemsDimmed)
{
    WriteTree(dir_.path(), {{".config/a", "1"}});
    ExpectDialog("itemSelector", [&](QWidget& dialog) {
        GoToFolder(dialog);
        const QAbstractItemModel& model = Find<FileListView>(dialog, "items").model();
        QStringList dimmed;
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, 0).data(CellDelegate::kDimmedRole).toBool())
                dimmed << model.index(row, 0).data().toString();
        EXPECT_EQ(dimmed, (QStringList{".config", ".d.txt"}));
        EXPECT_EQ(model.rowCount(), 7);
        Click(dialog, "cancel");
    });
    EXPECT_FALSE(Select());
}

TEST_F(ItemSelector, CountsWhatTheKeyboardSelectsAndRefusesVolumes)
{
    ExpectDialog("itemSelector", [&](QWidget& dialog) {
        auto& list = Find<FileListView>(dialog, "items");
        list.SelectWhere([](const FileEntry& entry, bool) { return entry.path == "/"; });
        EXPECT_FALSE(Find(dialog, "ok").isEnabled());

        GoToFolder(dialog);
        PressKey(list, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(TextOf(dialog, "selected"), Text("ITEMSELECTOR.STATISTICS_SELECTED", 4, 1));
        EXPECT_TRUE(
            WaitUntil([&] { return TextOf(dialog, "totals").contains("6 file(s) and 2 folder(s)"); }));
        SaveScreenshot(dialog, "item-selector");
        PressKey(list, Qt::Key_Home);
        EXPECT_TRUE(
            WaitUntil([&] { return TextOf(dialog, "totals").contains("2 file(s) and 2 folder(s)"); }));
        PressKey(list, Qt::Key_Return);
        EXPECT_EQ(TextOf(dialog, "folder"), ToQt(Path(dir_ / "folder")));
        EXPECT_FALSE(Find(dialog, "ok").isEnabled());
        Click(dialog, "cancel");
    });
    EXPECT_FALSE(Select());
}

TEST_F(ItemSelector, RemembersItsStyleAlwaysAndItsFolderWhenAllowed)
{
    ExpectDialog("itemSelector", [&](QWidget& dialog) {
        GoToFolder(dialog);
        Click(dialog, "details");
        Click(dialog, "cancel");
    });
    Select();
    for (const auto& [remember, folder] : {std::pair(true, dir_.path()), {false, ""}, {true, ""}}) {
        setting::kRememberSelectedDir.Set(remember);
        ExpectDialog("itemSelector", [&](QWidget& dialog) {
            EXPECT_EQ(Find<FolderTree>(dialog, "folderTree").CurrentFolder(), Path(folder));
            EXPECT_TRUE(Find(dialog, "fileDetails").isVisible());
            Click(dialog, "cancel");
        });
        Select();
    }
}

} // namespace
} // namespace test
