#include "dataset/editor/instance_names.h"
#include "dataset/editor/main_frame.h"
#include "engines/engines.h"
#include "suite/switches.h"
#include "ui/application.h"
#include "ui/single_instance.h"
#include "ui/termination.h"
#include "ui/text.h"
#include "ui/tip_dialog.h"
#include "ui/windows.h"

#include <QApplication>

namespace velkarn::dastrel {
namespace {

int RunDastrel(const std::vector<xstring>& arguments)
{
    SingleInstance instance(kInstanceLock, kActivateMessage);
    if (!instance.ClaimOrHandOver())
        return EXIT_SUCCESS;
    SetProgramTitle(Text("DASTREL.TITLE"));

    CMainFrame frame;
    instance.OnHandOver([&](const xstring&) { ForceForegroundWindow(&frame); });
    // A logout may end the program, by a signal or by taking the display away, before it can ask.
    OnTermination(&frame, [&frame] { frame.SaveAllUnattended(); });
    const DisplayLossWatcher display_loss([&frame] { frame.SaveAllUnattended(); });
    if (!arguments.empty())
        frame.OpenDocumentFile(arguments.front());
    frame.show();
    ShowTipAtStartup();
    return QApplication::exec();
}

} // namespace
} // namespace velkarn::dastrel

int main(int argc, char** argv)
{
    using namespace velkarn;
    RegisterEngines();
    return RunGuiProgram(
        {"Velkarn Dastrel", "velkarn-dastrel", {.per_user = true, .finish_installation = true}},
        [&] { return dastrel::RunDastrel(GetArguments(argc, argv)); });
}
