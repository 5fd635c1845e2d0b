#include "ui/runner.h"

#include "support/gui/gui_test.h"
#include "ui/actions.h"
#include "ui/guard.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <thread>

namespace velkarn {
namespace {

using namespace test;
using Runner = GuiTest;

TEST_F(Runner, NestsAndCarriesResultsAndErrorsBothWays)
{
    const auto answer = RunLong([] {
        EXPECT_FALSE(IsGuiThread());
        return OnGuiThread([] {
            EXPECT_TRUE(IsGuiThread() && IsBusy());
            return RunLong([] { return RunLong([] { return std::make_unique<int>(42); }); });
        });
    });
    EXPECT_EQ(*answer, 42);

    EXPECT_THROW(RunLong([] { OnGuiThread([] { throw win_error(ErrorCode::DiskFull); }); }), win_error);
    EXPECT_FALSE(IsBusy());
}

TEST_F(Runner, KeepsInputAndPutOffWorkFromWindowsUntilTheCallEnds)
{
    QLineEdit window;
    int commands = 0;
    AddAction(&window, {"save", "MENU.FILE_SAVE", nullptr, QKeySequence::Save}, [&] { ++commands; });
    ShowWindow(window);
    const auto use_window = [&] {
        PressKey(window, Qt::Key_A);
        PressKey(window, Qt::Key_S, Qt::ControlModifier);
        window.close();
    };

    bool put_off_ran = false;
    RunLong([&] {
        OnGuiThread([&] { WhenIdle(&window, [&] { put_off_ran = true; }); });
        OnGuiThread(use_window);
    });
    EXPECT_EQ(window.text(), "");
    EXPECT_EQ(commands, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(put_off_ran);

    EXPECT_TRUE(WaitUntil([&] { return put_off_ran; }));
    use_window();
    EXPECT_EQ(window.text(), "a");
    EXPECT_EQ(commands, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Runner, ADialogCanEndItselfDuringItsOwnLongCall)
{
    QDialog dialog;
    ShowWindow(dialog);
    RunLong([&] { OnGuiThread([&] { dialog.accept(); }); });
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Runner, GuardShowsEveryErrorButAnAbortAsPlainText)
{
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_FALSE(RunGuarded([] { throw user_abort(); }));

    ExpectDialog("messageBox", [](QWidget& box) {
        EXPECT_EQ(box.property("text").toString(), "<b>name</b>");
        EXPECT_EQ(box.property("textFormat").value<Qt::TextFormat>(), Qt::PlainText);
        Click(box, "ok");
    });
    EXPECT_FALSE(RunGuarded([] { throw app_error(u"<b>name</b>"); }));

    QWidget window;
    AddAction(&window, {"open", "MENU.FILE_OPEN"}, [] { throw std::runtime_error("from a library"); });
    ExpectMessage("from a library");
    Trigger(window, "open");
}

TEST_F(Runner, TopmostErrorBoxesOfSeveralThreadsTakeTurns)
{
    for (int i = 0; i < 3; ++i) {
        ExpectDialog("messageBox", [](QWidget& box) {
            EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::topLevelWidgets().size(), 1);
            Click(box, "ok");
        });
    }
    RunLong([] {
        std::vector<std::jthread> sessions;
        for (int i = 0; i < 3; ++i)
            sessions.emplace_back([] { ShowTopmostErrorBox("Title", "Text"); });
    });
}

} // namespace
} // namespace velkarn
