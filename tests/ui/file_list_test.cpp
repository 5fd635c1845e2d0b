#include "support/core/files.h"
#include "support/gui/gui_test.h"
#include "ui/file_clipboard.h"
#include "ui/file_list_view.h"
#include "ui/text.h"

#include <QMimeData>

#include <sys/stat.h>
#include <unistd.h>

namespace velkarn {
namespace {

using namespace test;

class FileListTest : public GuiTest {
protected:
    QString Names() const
    {
        QStringList names;
        for (int row = 0; row < view_.model().rowCount(); ++row)
            names << view_.model().EntryAt(row).name;
        return names.join(' ');
    }
    void Show(bool hidden = true) { view_.ShowEntries(ListFileEntries(dir_.path().c_str(), hidden)); }

    TempDir dir_;
    FileListView view_;
};

TEST_F(FileListTest, FoldersComeFirstAndTheSelectionSurvivesSortingAndRefilling)
{
    WriteFile(dir_ / "a10", "1");
    WriteFile(dir_ / "A9", "123");
    WriteFile(dir_ / ".dot", "12");
    MakeDirs(dir_ / "z");
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("z", (dir_ / "y").c_str()), 0);
    Show(false);
    EXPECT_EQ(Names(), "y z A9 a10 pipe");

    view_.SelectWhere([](const FileEntry& entry, bool) { return entry.name == "a10"; });
    Show();
    view_.SortBy(FileColumn::Size, true);
    EXPECT_EQ(Names(), "y z pipe a10 .dot A9");
    view_.SortBy(FileColumn::Size, false);
    EXPECT_EQ(Names(), "z y A9 .dot a10 pipe");
    EXPECT_THAT(view_.SelectedPaths(), testing::ElementsAre((dir_ / "a10").c_str()));
}

TEST(FileClipboard, KeepsEveryNameAndTheCutMark)
{
    const std::vector<xstring> paths{xstring::from_native("/a/\xFF %41#?"), u"/b/line\nbreak ", u"/\u00E4"};
    const std::unique_ptr<QMimeData> cut(NewFileMimeData(paths, Transfer::Move));
    EXPECT_EQ(FilePathsOf(cut.get()), paths);
    EXPECT_TRUE(IsCut(cut.get()));
    EXPECT_FALSE(IsCut(std::unique_ptr<QMimeData>(NewFileMimeData(paths)).get()));
}

TEST(FileClipboard, TakesLocalFilesOnly)
{
    QMimeData data;
    data.setData(kUriListType, "# comment\r\nhttp://example.org/a\r\nfile://elsewhere.example/b\r\n"
                               "file://localhost/c/\r\nfile:/d\r\nfile:///e%00f\r\n");
    EXPECT_THAT(FilePathsOf(&data), testing::ElementsAre("/c", "/d"));
}

} // namespace
} // namespace velkarn
