#include "engines/engines.h"
#include "passwords/cellarin_app.h"
#include "ui/application.h"

int main(int argc, char** argv)
{
    using namespace velkarn;
    RegisterEngines();
    return RunGuiProgram({passwords::kStartupTitle, "velkarn-cellarin"},
                         [&] { return passwords::RunCellarin(argc, argv); });
}
