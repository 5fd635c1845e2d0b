#include "base/error.h"
#include "engines/engines.h"
#include "frontends/tray/tray_menus.h"
#include "suite/switches.h"
#include "ui/application.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/single_instance.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace velkarn::frontends {
namespace {

constexpr const char* kExitRequest = "VELKARN_TRAY_EXIT_REQUESTED";
constexpr int kIconAttempts = 8;
constexpr int kIconPauseMs = 2000;

/// At login the tray may come up after us. Without one nobody could reach the program, so it ends.
void AddTrayIcon(QSystemTrayIcon& icon, int attempts_left)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon.show();
    } else if (attempts_left > 0) {
        QTimer::singleShot(kIconPauseMs, &icon,
                           [&icon, attempts_left] { AddTrayIcon(icon, attempts_left - 1); });
    } else {
        ShowError("Unable to add tray icon.");
        QApplication::exit(EXIT_FAILURE);
    }
}

void OnTrayNotify(TrayMenus& menus, QSystemTrayIcon::ActivationReason reason)
{
    if (menus.busy())
        return;
    if (reason == QSystemTrayIcon::Trigger)
        menus.OnClick(QCursor::pos());
    // Many trays deliver no double click.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::MiddleClick)
        menus.RunDoubleClickAction();
}

int RunResident()
{
    SingleInstance instance("Velkarn: Tray Utility Active", kExitRequest);
    if (!instance.Claim())
        return EXIT_SUCCESS;
    QApplication::setQuitOnLastWindowClosed(false);
    TrayMenus menus;
    instance.OnHandOver([&](const xstring&) { WhenIdle(&menus, [] { QApplication::exit(); }); });

    QSystemTrayIcon icon(Icon("velkarn-perchel"));
    icon.setToolTip("Velkarn");
    icon.setContextMenu(&menus.full());
    QObject::connect(&icon, &QSystemTrayIcon::activated, [&](auto reason) { OnTrayNotify(menus, reason); });
    AddTrayIcon(icon, kIconAttempts);
    return QApplication::exec();
}

int Main(const std::vector<xstring>& arguments)
{
    // This needs no display, so that it also works from a script.
    if (arguments.size() == 1 && xstring_nocase(arguments[0]) == u"/exit") {
        platform::PostBroadcast(SessionName(kExitRequest));
        return EXIT_SUCCESS;
    }
    RegisterEngines();
    return RunGuiProgram({kTrayTitle, "velkarn-perchel"}, [&] {
        if (arguments.size() > 1)
            throw app_error(u"Perchel: Invalid number of arguments.");
        if (arguments.size() == 1)
            throw app_error(u"Perchel: Invalid argument \"%s\"", arguments[0]);
        return RunResident();
    });
}

} // namespace
} // namespace velkarn::frontends

int main(int argc, char** argv)
{
    return velkarn::frontends::Main(velkarn::GetArguments(argc, argv));
}
