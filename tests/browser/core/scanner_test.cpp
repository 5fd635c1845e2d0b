#include "browser/core/scanner/scan_settings.h"
#include "browser/core/scanner/scanner.h"
#include "support/browser/document_test.h"
#include "support/core/process.h"

#include <sys/stat.h>

namespace test {
namespace {

class Scanner : public testing::Test {
protected:
    void MakeContainers(std::initializer_list<const char*> paths)
    {
        NewStorage(dir_ / "model")->Close();
        for (const char* path : paths)
            WriteFile(dir_ / path, ReadFile(dir_ / "model"));
    }

    std::set<xstring> Scan()
    {
        scanner_.Start();
        EXPECT_TRUE(Eventually([&] { return !scanner_.status().running; }));
        EXPECT_EQ(scanner_.status().found, found_.size());
        return std::exchange(found_, {});
    }

    TempDir dir_;
    std::set<xstring> found_;
    CScanner scanner_{
        [this](const xstring& path) { found_.insert(path.substring(int(dir_.path().size()) + 1)); }};
};

TEST_F(Scanner, FindsContainersByTheirContentsAndIsNotTrapped)
{
    MakeContainers({"tree/.deep/real.bin", "outside/other.edc"});
    WriteFile(dir_ / "tree/fake.edc", "text");
    ASSERT_EQ(mkfifo((dir_ / "tree/pipe.edc").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir_.path().c_str(), (dir_ / "tree/loop").c_str()), 0);
    for (const std::string& folder : {dir_ / "tree", dir_ / "missing", std::string("/proc")})
        scanner_.AddFolder(Path(folder), ScanDepth::Tree);
    EXPECT_EQ(Scan(), std::set<xstring>{"tree/.deep/real.bin"});

    scanner_.AddFolder(Path(dir_ / "outside"), ScanDepth::Tree);
    scanner_.Cancel();
    EXPECT_EQ(Scan(), std::set<xstring>{});
}

TEST_F(Scanner, StartsFromTheSettingsAndSkipsSingleFolders)
{
    MakeContainers({"flat/a", "flat/sub/b", "tree/skip/c", "tree/skip/sub/d", "recent/e"});
    setting::kScanRemovables.Set(false);
    setting::kRecentContainers.Set({Path(dir_ / "recent/gone.edc")});
    for (const auto& [list, folder] : {std::pair{setting::kScanFolders, "flat"},
                                       {setting::kScanTrees, "tree"},
                                       {setting::kDontScan, "tree/skip/"}}) {
        list.in_use.Set(true);
        list.folders.Set({Path(dir_ / folder), Path(dir_ / "missing")});
    }
    scanner_.QueueSources();
    EXPECT_EQ(Scan(), (std::set<xstring>{"flat/a", "recent/e", "tree/skip/sub/d"}));

    scanner_.AddFolder(Path(dir_ / "tree"), ScanDepth::Folder);
    scanner_.AddFolder(Path(dir_ / "tree/"), ScanDepth::Tree, DontScanList::Ignore);
    EXPECT_EQ(Scan(), (std::set<xstring>{"tree/skip/c", "tree/skip/sub/d"}));
}

} // namespace
} // namespace test
