#include "engines/engines.h"
#include "platform/io_faults.h"
#include "support/core/files.h"
#include "support/gui/gui_test.h"
#include "ui/statistics/statistics_dialog.h"

#include <cstring>
#include <unistd.h>

namespace velkarn {
namespace {

class StatisticsDialogTest : public test::GuiTest {
protected:
    StatisticsDialogTest()
    {
        RegisterEngines();
        test::WriteFile(folder / "a.doc", std::string(500, 'x'));
        test::WriteFile(folder / "sub/b.jpg", std::string(300, 'x'));
    }

    static void WaitUntilGone(QWidget& dialog)
    {
        ASSERT_TRUE(test::WaitUntil([&] { return !dialog.isVisible(); }));
    }

    test::TempDir folder;
    const dslib::Selection selection{{{xstring::from_native(folder.path()), dslib::action::include_path}}};
};

TEST_F(StatisticsDialogTest, KeptOpenItShowsTheCountsAndThenOffersOk)
{
    ExpectDialog("statisticsDialog", [](QWidget& dialog) {
        ASSERT_TRUE(test::WaitUntil([&] { return test::Find(dialog, "ok").isVisible(); }));
        EXPECT_FALSE(test::Find(dialog, "cancel").isVisible());
        EXPECT_EQ(test::TextOf(dialog, "folders"), "1");
        EXPECT_EQ(test::TextOf(dialog, "files"), "2");
        EXPECT_EQ(test::TextOf(dialog, "bytes"), "800");
        test::Click(dialog, "ok");
    });
    EXPECT_EQ(ShowStatisticsDialog(selection, {.keep_open = true}).value().objects.size(), 1U);
}

TEST_F(StatisticsDialogTest, CancelAndEscapeCancelHoweverFarTheWalkIs)
{
    ExpectDialog("statisticsDialog", "cancel");
    EXPECT_FALSE(ShowStatisticsDialog({}, {.button_only = true}));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        ExpectDialog("statisticsDialog", [key](QWidget& dialog) { test::PressKey(dialog, key); });
        EXPECT_FALSE(ShowStatisticsDialog(selection));
    }

    ExpectDialog("statisticsDialog", [](QWidget& dialog) {
        test::PressKey(dialog, Qt::Key_Escape);
        dialog.close();
        WaitUntilGone(dialog);
    });
    EXPECT_TRUE(ShowStatisticsDialog(selection, {.button_only = true}));
}

TEST_F(StatisticsDialogTest, AFailedWalkIsShownAndGivesNoList)
{
    ExpectDialog("statisticsDialog", WaitUntilGone);
    ExpectMessage(std::strerror(EIO));
    const platform::IoHook unreadable([gui = gettid()](platform::Io kind) {
        return kind == platform::Io::Open && gettid() != gui ? EIO : 0;
    });
    EXPECT_FALSE(ShowStatisticsDialog(selection));
}

} // namespace
} // namespace velkarn
