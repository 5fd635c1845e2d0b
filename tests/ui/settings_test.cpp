#include "base/settings_store.h"
#include "support/core/files.h"
#include "support/gui/gui_test.h"
#include "ui/recent_files.h"
#include "ui/text.h"
#include "ui/window_state.h"

#include <QMainWindow>
#include <QMenu>

namespace velkarn {
namespace {

using namespace test;
using Settings = GuiTest;

TEST_F(Settings, AdapterTurnsEveryFailureIntoAnAbsence)
{
    SettingsAdapter store(u"Adapter");
    ASSERT_TRUE(store.CreateKey(u"a\\b"));
    EXPECT_FALSE(store.Open(u"missing"));
    EXPECT_TRUE(store.WriteString(u"text", u"7"));
    EXPECT_TRUE(store.WriteBinary(u"no  bytes", {}));
    EXPECT_FALSE(store.WriteInt(u"text", 7));

    SettingsAdapter again(u"Adapter");
    ASSERT_TRUE(again.Open(u"a\\b"));
    EXPECT_EQ(again.ReadInt(u"text"), std::nullopt);
    EXPECT_EQ(again.ReadString(u"text"), u"7");
    EXPECT_EQ(again.ReadBinary(u"no bytes"), Bytes());
    EXPECT_TRUE(again.DeleteValue(u" no  bytes"));
    EXPECT_FALSE(again.DeleteValue(u"no bytes"));
}

TEST_F(Settings, WindowStateSurvivesARestart)
{
    const Workspace workspace(u"Windows", u"Test");
    QMainWindow first, second;
    EXPECT_FALSE(RestoreWindowState(workspace, u"Main", first));
    first.resize(432, 321);
    ShowWindow(first);
    SaveWindowState(workspace, u"Main", first);

    DiscardSettings();
    EXPECT_TRUE(RestoreWindowState(workspace, u"Main", second));
    EXPECT_EQ(second.size(), first.size());
    EXPECT_TRUE(SettingsAdapter(u"Windows").Open(u"SOFTWARE\\Ombrelik\\Velkarn\\Test\\Workspace\\Main"));
}

TEST_F(Settings, RecentFilesKeepTheNewestAndDropOneThatHasGone)
{
    const TempDir folder;
    const auto path = [&](const char* name) { return xstring::from_native(folder / name); };
    const RecentFiles recent(Workspace(u"Recent", u"Test"), 3);
    QMenu menu;
    xstring opened;
    recent.AddToMenu(&menu, [&](const xstring& chosen) { opened = chosen; });

    for (const char* name : {"old", "r&d\xff", "A", "a", "r&d\xff"})
        recent.Add(path(name));
    WriteFile(folder / "r&d\xff", "");
    DiscardSettings();
    Trigger(menu, "recent1");
    EXPECT_EQ(opened, path("r&d\xff"));
    EXPECT_TRUE(Find<QAction>(menu, "recent1").text().startsWith("&1 r&&d"));

    ExpectMessage(ToQt(path("a")));
    Trigger(menu, "recent2");
    EXPECT_EQ(recent.paths(), (std::vector{path("r&d\xff"), path("A")}));
}

} // namespace
} // namespace velkarn
