#include "base/check.h"
#include "frontends/monitor/drive_monitor.h"
#include "suite/switches.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/single_instance.h"

#include <QApplication>
#include <QSocketNotifier>

namespace velkarn::frontends {
namespace {

constexpr const char* kTitle = "Velkarn Monitor";
constexpr const char* kQuitRequest = "MSG_QUIT_VELKARN_MONITOR";
constexpr const char* kUsage =
    "SWITCHES:\nnone\tRun resident copy.\n/x\tQuit resident copy.\n/?, /h\tShow this message.";
constexpr const char16_t* kCannotWatch = u"Unable to read the mount table.";

void RunResident()
{
    // The drives present are read before the lock is claimed, so that whatever is mounted once this copy
    // shows as running counts as an arrival.
    const platform::MountWatcher watcher = Check(platform::MountWatcher::open(), kCannotWatch);
    DriveMonitor monitor([] { return Check(platform::ListMounts(), kCannotWatch); });
    // Drives come to the machine, not to a session.
    SingleInstance instance("VELKARN_MONITOR_ACTIVE_MUTEX", kQuitRequest, InstanceScope::User);
    if (!instance.Claim())
        return;
    QApplication::setQuitOnLastWindowClosed(false);

    QSocketNotifier changes(watcher.descriptor(), QSocketNotifier::Exception);
    QObject::connect(&changes, &QSocketNotifier::activated,
                     [&] { PostToGui(&changes, [&] { monitor.OnDeviceChange(); }); });
    instance.OnHandOver([&](const xstring&) { WhenIdle(&changes, [] { QApplication::exit(); }); });
    QApplication::exec();
}

/// The exit code is always 0.
int Main(const std::vector<xstring>& arguments)
{
    const xstring_nocase argument = arguments.size() == 1 ? arguments[0] : xstring();
    if (argument == u"/x" || argument == u"-x") {
        platform::PostBroadcast(kQuitRequest);
        return 0;
    }
    return RunGuiProgram(
        {.title = kTitle, .icon = "velkarn-wardel", .startup = {}, .failure_exit_code = 0}, [&] {
            if (arguments.size() > 1)
                ShowTopmostErrorBox(kTitle, "Too many arguments.");
            else if (argument == u"/?" || argument == u"/h" || argument == u"-?" || argument == u"-h")
                ShowMessage(kUsage);
            else
                RunResident();
            return 0;
        });
}

} // namespace
} // namespace velkarn::frontends

int main(int argc, char** argv)
{
    return velkarn::frontends::Main(velkarn::GetArguments(argc, argv));
}
