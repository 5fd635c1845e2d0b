// Usage: bench_explorer. Times the explorer's real window, offscreen, over folders of 2,000 and 20,000 files.

#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "engines/engines.h"
#include "support/storage/storages.h"
#include "ui/application.h"
#include "ui/folder_tree.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace velkarn;
using namespace velkarn::browser;

namespace {

constexpr int kRounds = 3;

void MakeFiles(const std::string& folder, unsigned count)
{
    const char* const extensions[] = {".txt", ".pdf", ".odt", ".mp3", ".zip", ".cpp", ""};
    for (unsigned i = 0; i < count; ++i) {
        const unsigned scattered = i * 2654435761U;
        test::WriteFile(folder + "/file-" + std::to_string(scattered) + extensions[i % std::size(extensions)],
                        std::string(scattered % 97, 'x'));
    }
}

/// The best time until the window has been painted again.
double Milliseconds(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        work();
        QApplication::processEvents();
        MainFrame().repaint();
        best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
    }
    return best.count();
}

int Compare()
{
    const test::TempDir dir;
    MakeFiles(dir / "small", 2'000);
    MakeFiles(dir / "large", 20'000);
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
    const test::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        unsetenv(name);
    RegisterEngines();
    return RunGuiProgram({"Velkarn Browser", "velkarn-browser"}, Compare);
}
