#include "engines/engines.h"
#include "recovery/wizard.h"
#include "ui/application.h"

#include <QApplication>

int main()
{
    using namespace velkarn;
    RegisterEngines();
    return RunGuiProgram({"Velkarn Data Recovery", "velkarn-salvane"}, [] {
        recovery::CRecoveryWizard wizard;
        wizard.show();
        QApplication::exec();
        return wizard.failed() ? 1 : 0;
    });
}
