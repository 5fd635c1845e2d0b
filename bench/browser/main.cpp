// Usage: bench_browser. Times the Browser's real window, offscreen, over folders of 10,000 and 100,000 files.

#include "browser/core/browser_doc.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "support/browser_window.h"
#include "support/storage/storages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace velkarn;
using namespace velkarn::browser;

namespace {

using Figures = std::vector<std::pair<const char*, double>>;

double Milliseconds(const bench::Work& work)
{
    return 1000 * bench::Seconds(bench::UntilPainted(work));
}

void MakeContainer(const std::string& path, unsigned files)
{
    const test::TempDir sources;
    bench::MakeAssortedFiles(sources / "folder", files);
    test::Store(path, {sources / "folder"});
}

void AcceptTheFilterDialog()
{
    QTimer::singleShot(0, [] {
        const QWidget* dialog = QApplication::activeModalWidget();
        dialog->findChild<QLineEdit*>("names")->insert("*");
        dialog->findChild<QAbstractButton*>("filter")->click();
    });
}

Figures Measure(const std::string& path)
{
    CBrowserApp app;
    app.key_cache().AddPassword(test::kPassword);
    CMainFrame& frame = app.frame();
    frame.show();
    Figures figures;
    const auto run = [&](const char* title, Command command) {
        figures.emplace_back(title, Milliseconds([&] { frame.commands().Execute(command); }));
    };

    figures.emplace_back("open the container",
                         Milliseconds([&] { app.OpenContainerFile(test::Path(path)); }));
    frame.commands().Execute(Command::SmallThumbnails);
    frame.commands().Execute(Command::SortByName);
    CBrowserDoc& document = *frame.ActiveDocument();
    CEncryptedFolder& folder = *document.current_folder()->subfolders().front();
    figures.emplace_back("open the folder", Milliseconds([&] { document.SetCurrentFolder(folder); }));
    run("select all, icons", Command::SelectAll);
    run("switch to details", Command::Details);
    run("sort by size", Command::SortBySize);
    run("sort by type", Command::SortByType);
    run("sort by date", Command::SortByDate);
    run("sort by name", Command::SortByName);
    run("select all, details", Command::SelectAll);
    AcceptTheFilterDialog();
    run("filter, all pass", Command::Filter);
    return figures;
}

Figures MeasureFolderOf(unsigned files)
{
    const test::TempDir dir;
    MakeContainer(dir / "bench.edc", files);
    Figures best = Measure(dir / "bench.edc");
    for (int round = 1; round < bench::kRounds; ++round) {
        const Figures next = Measure(dir / "bench.edc");
        for (std::size_t i = 0; i < best.size(); ++i)
            best[i].second = std::min(best[i].second, next[i].second);
    }
    return best;
}

int Compare()
{
    const Figures small = MeasureFolderOf(10'000);
    const Figures large = MeasureFolderOf(100'000);
    std::printf("%-22s %10s %10s %7s\n", "", "10,000", "100,000", "ratio");
    for (std::size_t i = 0; i < small.size(); ++i)
        std::printf("%-22s %7.1f ms %7.1f ms %6.1fx\n", small[i].first, small[i].second, large[i].second,
                    large[i].second / small[i].second);
    return EXIT_SUCCESS;
}

} // namespace

int main()
{
    return bench::RunAsBrowser(Compare);
}
