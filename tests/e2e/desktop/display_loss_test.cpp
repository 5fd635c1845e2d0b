// The display goes while a program holds the user's work: at a logout it may go before any signal comes.

#include "e2e/desktop/desktop.h"
#include "platform/xdg.h"
#include "suite/options.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"

#include <gtest/gtest.h>

namespace velkarn {
namespace {

using test::Eventually;
using test::Exists;

/// A viewer for text that is no client of the display, and so outlives it. It notes the path of each copy.
void InstallViewer(const std::string& notes)
{
    const std::string program = platform::DataHome() + "/viewer.sh";
    test::WriteFile(program, "echo \"$1\" >> '" + notes + "'; exec sleep 600 </dev/null >/dev/null 2>&1\n");
    test::WriteFile(platform::DataHome() + "/applications/viewer.desktop",
                    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh \"" + program + "\" %f\n");
    test::WriteFile(platform::ConfigHome() + "/mimeapps.list",
                    "[Default Applications]\ntext/plain=viewer.desktop;\n");
}

TEST(DisplayLoss, TheBrowserStoresWhatChangedAndShredsItsCopies)
{
    test::UseQuickKeys();
    SetBooleanOption(BooleanOption::TipOfTheDay, false);
    const test::TempDir folder;
    const std::string box = folder / "box.edc";
    test::WriteFile(folder / "letter.txt", "Dear reader");
    test::Store(box, {folder / "letter.txt"});
    const std::string notes = folder / "viewed";
    InstallViewer(notes);

    test::Desktop desktop;
    test::Process& browser = desktop.Start("VelkarnBrowser", {box});
    desktop.Focus("Key Manager").Enter(test::kPassword);
    desktop.Focus("^box.edc");
    desktop.Repeat([&] { desktop.Press({"ctrl+shift+n"}); }, [&] { return desktop.HasWindow("New Folder"); });
    desktop.Focus("New Folder").Enter("added");
    ASSERT_TRUE(Eventually([&] { return desktop.HasWindow("^box.edc \\*"); }));
    desktop.Repeat(
        [&] {
            desktop.Focus("^box.edc").Press({"Tab", "ctrl+a", "F3"});
        },
        [&] { return Exists(notes); });
    ASSERT_TRUE(Eventually([&] { return desktop.HasWindow("Another Program"); }));
    std::string copy = test::ReadFile(notes);
    copy.pop_back();
    ASSERT_TRUE(Exists(copy));
    test::WriteFile(copy, "Dear reader, saved in the viewer");

    desktop.KillServer();
    browser.wait();
    EXPECT_TRUE(Eventually([&] { return !Exists(copy); }));
    EXPECT_EQ(test::StoredTree(box),
              (std::map<std::string, std::string>{{"added", "<folder>"},
                                                  {"letter.txt", "Dear reader, saved in the viewer"}}));
}

} // namespace
} // namespace velkarn
