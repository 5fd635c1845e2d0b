#include "browser/ui/app/app_commands.h"

#include "base/settings_store.h"
#include "browser/core/browser_doc.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/dialogs/options_general_dialog.h"
#include "browser/ui/dialogs/scan_dialogs.h"
#include "browser/ui/frame/main_frame.h"
#include "suite/installation.h"
#include "ui/about_box.h"
#include "ui/help.h"
#include "ui/runner.h"
#include "ui/tip_dialog.h"

namespace velkarn::browser {

void BindApplicationCommands(CBrowserApp& app)
{
    CMainFrame& frame = app.frame();
    frame.Bind(Command::FileNew, [&app] { app.NewContainerDialog(); });
    frame.Bind(Command::FileOpen, [&app] { app.OpenContainerDialog(); });
    frame.Bind(
        Command::FileCloseAll, [&app] { app.CloseAll(CloseMode::Ask); },
        [&app] { return app.HasDocuments(); });

    frame.Bind(Command::Settings, [] {
        RunLong([] { OpenCryptoSettings(); });
        ReloadAllSettings();
    });
    frame.Bind(Command::GeneralOptions, [&app] {
        ShowGeneralOptions(
            {.set_inactivity_interval = [&app](int index) { app.SetInactivityInterval(index); },
             .forget_passwords = [&app] { app.ForgetKeys(); },
             .forget_recent = [&app] { app.ForgetRecent(); }});
    });
    frame.Bind(Command::ScanningOptions, ShowScanningOptions);

    frame.Bind(Command::HelpContents, [] { ShowHelp(); });
    frame.Bind(Command::HelpTip, ShowTipOfTheDay);
    frame.Bind(Command::HelpHome, [] { OpenWebLink("home.url"); });
    frame.Bind(Command::HelpSupport, [] { OpenWebLink("support.url"); });
    frame.Bind(Command::HelpCustomer, [] { OpenWebLink("customer.url"); });
    frame.Bind(Command::About, [] { ShowAboutBox(); });
}

} // namespace velkarn::browser
