#include "ui/application.h"

#include "suite/prompts.h"
#include "suite/velkarn_error.h"
#include "support/core/process.h"
#include "support/gui/gui_test.h"
#include "ui/guard.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/single_instance.h"
#include "ui/termination.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <iostream>

namespace velkarn {
namespace {

using namespace test;
using testing::ExitedWithCode;

/// Each statement gets a fresh process, since a process has one application.
class ApplicationDeathTest : public testing::Test {
protected:
    ApplicationDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    [[noreturn]] static void RunProgram(const char* qt_platform, const std::function<int()>& body)
    {
        setenv("QT_QPA_PLATFORM", qt_platform, 1);
        std::_Exit(RunGuiProgram({"Velkarn Test", "velkarn", {}, 7}, body));
    }
};

TEST_F(ApplicationDeathTest, NoDisplayIsAClearError)
{
    for (const char* qt_platform : {"", "xcb"})
        EXPECT_EXIT(RunProgram(qt_platform, [] { return 0; }), ExitedWithCode(7),
                    "Velkarn Test needs a graphical");
}

int WorkUntilTerminated()
{
    OnTermination(qApp, [] { std::cerr << (AskYesNo("Discard?") ? "discarded" : "saved"); });
    PostToGui(qApp, [] {
        RunLong([] {
            const auto progress = GetPrompts().OpenProgressWindow(u"Working", false);
            std::raise(SIGTERM);
            if (ShowErrorBox(u"file", app_error(u"failed")) == ErrorAnswer::Abort &&
                Eventually([&] { return progress->cancelled(); }))
                std::cerr << "stopped, ";
        });
    });
    return QApplication::exec();
}

TEST_F(ApplicationDeathTest, ASignalStopsTheWorkAndThenSaves)
{
    EXPECT_EXIT(RunProgram("offscreen", WorkUntilTerminated), ExitedWithCode(0), "stopped, .*saved");
}

int FailToStart()
{
    auto* reader = new QTimer(qApp);
    QObject::connect(reader, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            std::cerr << qPrintable(box->windowTitle() + ": " + box->property("text").toString());
            box->close();
        }
    });
    reader->start();
    throw app_error(u"no database");
}

TEST_F(ApplicationDeathTest, AStartupErrorIsShownUnderTheTitle)
{
    EXPECT_EXIT(RunProgram("offscreen", FailToStart), ExitedWithCode(7), "Velkarn Test: no database");
}

using DisplayLoss = GuiTest;

TEST_F(DisplayLoss, ALongCallIsCancelledAndEndsBeforeTheLastWordsWhichRunInPlaceAndAskNobody)
{
    std::atomic<bool> call_ended = false;
    bool said = false;
    const DisplayLossWatcher watcher([&] {
        said = true;
        EXPECT_TRUE(call_ended);
        // Qt would end the process, were an event processed now.
        RunLong([] { EXPECT_TRUE(IsGuiThread()); });
        EXPECT_THROW(GetPrompts().AskQuestion(u"", u"Sure?", Choices::YesNo, Severity::Question),
                     nobody_to_ask);
    });
    RunLong([&] {
        const auto progress = GetPrompts().OpenProgressWindow(u"Working", false);
        // As Qt says it, between two events.
        PostToGui(qApp, [] { qWarning("The X11 connection broke (error 1). Did the X11 server die?"); });
        while (!progress->cancelled())
            OnGuiThread([] {});
        call_ended = true;
    });
    EXPECT_TRUE(said);
}

TEST_F(DisplayLoss, TheLastWordsOpenNoBoxForAnErrorOrAQuestion)
{
    // A box would process events, and with them the broken connection again.
    bool box_shown = false;
    QTimer closer;
    closer.callOnTimeout([&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box_shown = true;
            box->close();
        }
    });
    closer.start(10);
    bool said = false;
    const DisplayLossWatcher watcher([&] {
        RunGuarded([] { throw app_error(u"The scripts folder is full"); });
        EXPECT_THROW(AskYesNo("Save the script?"), nobody_to_ask);
        said = true;
    });
    qWarning("The X11 connection broke: I/O error (code 1)");
    EXPECT_TRUE(said);
    EXPECT_FALSE(box_shown);
}

using Instances = GuiTest;

TEST_F(Instances, ALaterCopyHandsOverEvenBeforeTheFirstIsReady)
{
    const xstring path = xstring::from_native("/home/a/\xff.edc");
    std::optional<SingleInstance> first(std::in_place, "lock", "activate");
    ASSERT_TRUE(first->ClaimOrHandOver());
    // The lock excludes other threads as it does other processes.
    RunLong([&] { EXPECT_FALSE(SingleInstance("lock", "activate").ClaimOrHandOver(path)); });
    QCoreApplication::processEvents();

    std::vector<xstring> received;
    first->OnHandOver([&](const xstring& argument) { received.push_back(argument); });
    RunLong([] { EXPECT_FALSE(SingleInstance("lock", "activate").ClaimOrHandOver()); });
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<xstring>{path, u""}));
}

TEST_F(Instances, EachDisplayHasACopyOfItsOwnUnlessTheProgramServesTheUserEverywhere)
{
    const auto on = [](const char* display) { setenv("DISPLAY", display, 1); };
    unsetenv("WAYLAND_DISPLAY");
    on(":1");
    SingleInstance first("lock", "activate");
    SingleInstance everywhere("user lock", "user activate", InstanceScope::User);
    ASSERT_TRUE(first.Claim());
    ASSERT_TRUE(everywhere.Claim());
    on(":2.0");
    SingleInstance second("lock", "activate");
    ASSERT_TRUE(second.Claim());

    std::vector<xstring> first_received;
    std::vector<xstring> second_received;
    first.OnHandOver([&](const xstring& argument) { first_received.push_back(argument); });
    second.OnHandOver([&](const xstring& argument) { second_received.push_back(argument); });
    on("unix:2");
    RunLong([] {
        EXPECT_FALSE(SingleInstance("lock", "activate").ClaimOrHandOver(u"/on/two"));
        EXPECT_FALSE(SingleInstance("user lock", "user activate", InstanceScope::User).Claim());
    });
    on(":1.0");
    RunLong([] { EXPECT_FALSE(SingleInstance("lock", "activate").ClaimOrHandOver(u"/on/one")); });
    ASSERT_TRUE(WaitUntil([&] { return first_received.size() + second_received.size() == 2; }));
    EXPECT_EQ(first_received, std::vector<xstring>{u"/on/one"});
    EXPECT_EQ(second_received, std::vector<xstring>{u"/on/two"});
}

} // namespace
} // namespace velkarn
