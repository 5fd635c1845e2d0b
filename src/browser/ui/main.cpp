#include "base/path.h"
#include "browser/core/browser_doc.h"
#include "browser/core/unstored_changes.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/app/leftover_copies.h"
#include "browser/ui/frame/main_frame.h"
#include "engines/engines.h"
#include "suite/options.h"
#include "suite/switches.h"
#include "suite/velkarn_error.h"
#include "ui/application.h"
#include "ui/runner.h"
#include "ui/single_instance.h"
#include "ui/termination.h"
#include "ui/text.h"
#include "ui/tip_dialog.h"
#include "ui/windows.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace velkarn::browser {
namespace {

constexpr int kPlacementMs = 100;

int RunBrowser(const std::vector<xstring>& arguments)
{
    if (arguments.size() > 1)
        throw velkarn_error("COMMON.CMDLINE_TOO_MANY_ARGUMENTS");
    const xstring path = arguments.empty() ? xstring() : NormalPath(arguments.front());
    SingleInstance instance("BROWSER_ACTIVE_MUTEX", "BROWSER_ACTIVATE_ME_MSG");
    if (GetBooleanOption(BooleanOption::SingleBrowserInstance) && !instance.ClaimOrHandOver(path))
        return EXIT_SUCCESS;

    SetProgramTitle(Text("BROWSER.TITLE"));
    CBrowserApp app;
    app.frame().show();
    const auto open_when_idle = [&app](const xstring& file) {
        if (!file.empty())
            WhenIdle(&app, [&app, file] { app.OpenContainerFile(file); });
    };
    // A dialog can be centred over the window only once the window manager has placed that.
    QTimer::singleShot(kPlacementMs, &app, [&] {
        SettleLeftoverCopies(&app.frame());
        WhenIdle(&app, TellUnstoredChangesOfEarlierRuns);
        open_when_idle(path);
        WhenIdle(&app, ShowTipAtStartup);
    });
    instance.OnHandOver([&](const xstring& file) {
        ForceForegroundWindow(&app.frame());
        open_when_idle(file);
    });
    OnTermination(&app, [&app] { app.CloseAll(CloseMode::Quiet); });
    const DisplayLossWatcher display_loss([&app] { app.EndWithoutDisplay(); });
    return QApplication::exec();
}

} // namespace
} // namespace velkarn::browser

int main(int argc, char** argv)
{
    using namespace velkarn;
    RegisterEngines();
    return RunGuiProgram(
        {"Velkarn Browser", "velkarn-browser", {.per_user = true, .finish_installation = true}},
        [&] { return browser::RunBrowser(GetArguments(argc, argv)); });
}
