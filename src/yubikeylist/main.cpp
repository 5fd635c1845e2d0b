#include "base/path.h"
#include "engines/engines.h"
#include "suite/switches.h"
#include "ui/application.h"
#include "ui/runner.h"
#include "ui/termination.h"
#include "ui/text.h"
#include "ui/windows.h"
#include "yubikeylist/main_frame.h"

#include <QApplication>

int main(int argc, char** argv)
{
    using namespace velkarn;
    RegisterEngines();
    return RunGuiProgram({"Velkarn Tokmere", "velkarn-tokmere"}, [&] {
        SetProgramTitle(Text("KM.TOKMERE_TITLE"));
        const std::vector<xstring> arguments = GetArguments(argc, argv);
        tokmere::CMainFrame frame;
        // A logout may end the program, by a signal or by taking the display away, before it can ask.
        OnTermination(&frame, [&frame] { frame.SaveUnattended(); });
        const DisplayLossWatcher display_loss([&frame] { frame.SaveUnattended(); });
        frame.show();
        if (!arguments.empty())
            PostToGui(&frame, [&] { frame.OpenDocumentFile(NormalPath(arguments.front())); });
        return QApplication::exec();
    });
}
