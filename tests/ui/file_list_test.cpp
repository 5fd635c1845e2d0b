#include "platform/file_io.h"
#include "support/core/files.h"
#include "support/gui/gui_test.h"
#include "ui/file_clipboard.h"
#include "ui/file_list_view.h"
#include "ui/places.h"
#include "ui/text.h"

#include <QMimeData>

#include <atomic>
#include <condition_variable>
#include <mutex>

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

namespace velkarn {
namespace {

// A mount point that nobody answers for holds the list up once and briefly, and is shown as not answering
// until it answers again.
TEST(Places, AMountThatDoesNotAnswerIsShownAndNotWaitedFor)
{
    const test::TempDir dir;
    test::MakeDirs(dir / "stick");
    test::WriteFile(dir / "file", "");
    const std::vector<platform::Mount> mounts = {
        {.id = 1, .point = dir / "stick"},
        {.id = 2, .point = dir / "file"},
        {.id = 3, .point = dir / "share", .kind = platform::MountKind::Network}};
    std::mutex mutex;
    std::condition_variable released;
    bool hung = true;
    std::atomic<int> looks = 0;
    const FolderLook look = [&](const std::string& point) {
        ++looks;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return !hung || point != dir / "stick"; });
        return platform::Stat(point).value_or({}).kind == platform::FileKind::Folder;
    };
    const auto volumes = [&] {
        std::vector<std::pair<std::string, bool>> found;
        for (const Place& place : ListPlaces(mounts, look))
            if (place.path.native().starts_with(dir.path()))
                found.emplace_back(place.name.toStdString(), place.answers);
        return found;
    };

    using Volumes = std::vector<std::pair<std::string, bool>>;
    const Volumes hanging = {{"stick (not answering)", false}, {"share", true}};
    EXPECT_EQ(volumes(), hanging);
    EXPECT_EQ(volumes(), hanging);
    EXPECT_EQ(looks, 3) << "the hung one is not asked again while its look waits";

    {
        const std::scoped_lock lock(mutex);
        hung = false;
    }
    released.notify_all();
    EXPECT_TRUE(test::WaitUntil([&] { return volumes() == Volumes{{"stick", true}, {"share", true}}; }));
}

} // namespace
} // namespace velkarn
