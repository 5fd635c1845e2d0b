// VrWizard starts a new backup or fileset script.

#include "companions/wizard/new_script.h"
#include "suite/switches.h"
#include "ui/application.h"

int main(int argc, char** argv)
{
    using namespace velkarn;
    return RunGuiProgram({"Velkarn Wizard", "velkarn-wizard"}, [&] {
        if (const auto script = wizard::CreateScript(wizard::ParseKind(GetArguments(argc, argv))))
            wizard::OpenInEditor(*script);
        return EXIT_SUCCESS;
    });
}
