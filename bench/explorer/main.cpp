// Usage: bench_explorer. Times the explorer's real window, offscreen, over folders of 2,000 and 20,000 files.

#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "support/browser_window.h"
#include "support/storage/storages.h"
#include "ui/folder_tree.h"

#include <cstdio>
#include <cstdlib>

using namespace velkarn;
using namespace velkarn::browser;

namespace {

double Milliseconds(const bench::Work& prepare, const bench::Work& work)
{
    return 1000 * bench::BestSeconds(bench::UntilPainted(work), bench::UntilPainted(prepare));
}

int Compare()
{
    const test::TempDir dir;
    bench::MakeAssortedFiles(dir / "small", 2'000);
    bench::MakeAssortedFiles(dir / "large", 20'000);
    const CBrowserApp app;
    app.frame().show();
    auto* tree = static_cast<FolderTree*>(app.frame().findChild<QWidget*>("folderTree"));
    const auto show = [&](const char* name) { tree->SelectFolder(test::Path(dir / name)); };
    const auto print = [](const char* title, const std::function<double(const char*)>& measure) {
        const double small = measure("small"), large = measure("large");
        std::printf("%-18s %7.1f ms %7.1f ms %6.1fx\n", title, small, large, large / small);
    };
    const auto print_command = [&](const char* title, Command command) {
        print(title, [&](const char* name) {
            const auto prepare = [&] {
                show("");
                show(name);
                app.frame().commands().Execute(Command::SortByName);
            };
            return Milliseconds(prepare, [&] { app.frame().commands().Execute(command); });
        });
    };

    std::printf("%-18s %10s %10s %7s\n", "", "2,000", "20,000", "ratio");
    print("show the folder",
          [&](const char* name) { return Milliseconds([&] { show(""); }, [&] { show(name); }); });
    print_command("select all", Command::SelectAll);
    app.frame().commands().Execute(Command::Details);
    print_command("sort by size", Command::SortBySize);
    print_command("sort by type", Command::SortByType);
    return EXIT_SUCCESS;
}

} // namespace

int main()
{
    return bench::RunAsBrowser(Compare);
}
