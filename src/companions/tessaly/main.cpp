// Tessaly edits the options that all programs of the suite share.

#include "companions/tessaly/settings_dialog.h"
#include "engines/engines.h"
#include "ui/application.h"

int main()
{
    using namespace velkarn;
    RegisterEngines();
    return RunGuiProgram({"Velkarn Settings", "velkarn-tessaly"}, [] {
        tessaly::SettingsDialog().exec();
        return EXIT_SUCCESS;
    });
}
