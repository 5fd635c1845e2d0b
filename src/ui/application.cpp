#include "ui/application.h"

#include "base/settings_store.h"
#include "platform/process.h"
#include "ui/broadcast_watcher.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/key_dialog.h"
#include "ui/qt_prompts.h"
#include "ui/runner.h"
#include "ui/termination.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <cstdlib>

namespace velkarn {
namespace {

/// The last line of defence, for an event handler that was not guarded.
class Application final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            // Later, since this may be the middle of a paint.
            PostToGui(this, [error = std::current_exception()] { std::rethrow_exception(error); });
            return false;
        }
    }
};

/// Qt aborts when it cannot reach the display; while this lives, that is an ordinary failure.
class DisplayFailureExit {
public:
    explicit DisplayFailureExit(const GuiProgram& program)
    {
        program_ = &program;
        previous_ =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtFatalMsg)
                    std::_Exit(ReportNoDisplay(*program_));
                if (type != QtInfoMsg)
                    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
            });
    }

    ~DisplayFailureExit() { qInstallMessageHandler(previous_); }

    static int ReportNoDisplay(const GuiProgram& program)
    {
        if (program.without_display)
            return program.without_display();
        std::fprintf(stderr, "%s\n", qUtf8Printable(Text("UI.ERR_NO_DISPLAY", xstring(program.title))));
        return program.failure_exit_code;
    }

private:
    static inline const GuiProgram* program_ = nullptr;
    QtMessageHandler previous_;
};

/// A file that another program has just damaged keeps its old values here, and is that program's to report.
void ReloadQuietly(const std::function<void()>& reload)
{
    try {
        reload();
    } catch (const generic_error&) {
    }
}

bool CanShowWindows()
{
    return platform::HasDisplay() || !platform::Environment("QT_QPA_PLATFORM").empty();
}

} // namespace

int RunGuiProgram(const GuiProgram& program, const std::function<int()>& body)
{
    if (!CanShowWindows())
        return DisplayFailureExit::ReportNoDisplay(program);

    // Qt would take "-title", "-style" and the like out of the real command line.
    std::string path = platform::OwnExecutablePath().value_or(program.title);
    char* arguments[] = {path.data(), nullptr};
    int count = 1;
    std::optional<DisplayFailureExit> connecting(program);
    const Application application(count, arguments);
    connecting.reset();

    // Qt's file dialog would keep a history of the user's folders in the home folder, even when we are
    // portable.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null");
    SetProgramTitle(program.title);
    QApplication::setWindowIcon(Icon(program.icon));
    QtPrompts prompts;
    const ScopedPrompts installed(prompts);
    QtKeyPrompts key_prompts;
    const ScopedKeyPrompts installed_key_prompts(key_prompts);

    int exit_code = program.failure_exit_code;
    RunGuarded([&] {
        WatchTermination();
        const BroadcastWatcher settings(
            GetSettingsChangedMessage(),
            [](const platform::Datagram& change) { ReloadQuietly([&] { OnSettingsChanged(change.bytes); }); },
            [] { ReloadQuietly(ReloadAllSettings); });
        StartProgram(program.startup);
        exit_code = body();
    });
    return exit_code;
}

} // namespace velkarn
