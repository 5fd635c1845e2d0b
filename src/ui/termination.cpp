#include "ui/termination.h"

#include "base/check.h"
#include "base/error.h"
#include "platform/process.h"
#include "ui/guard.h"
#include "ui/runner.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace velkarn {
namespace {

constexpr int kRetryMs = 50;

enum class Stage { Running, Stopping, Saving };

struct Handler {
    QPointer<QObject> context;
    std::function<void()> run;
};

std::atomic<Stage> stage = Stage::Running;
std::vector<Handler> handlers;

void DismissDialogs()
{
    // Armed first, since dismissing one dialog may open another.
    QTimer::singleShot(kRetryMs, qApp, DismissDialogs);
    // What the handlers are saving must be allowed to finish.
    DismissTopWindow(stage != Stage::Saving);
}

void Terminate()
{
    stage = Stage::Stopping;
    WhenIdle(qApp, [] {
        stage = Stage::Saving;
        for (const Handler& handler : std::exchange(handlers, {}))
            if (handler.context)
                RunGuarded(handler.run);
        QCoreApplication::exit();
    });
    DismissDialogs();
}

std::mutex display_loss_mutex;
std::function<void()> on_display_loss;
QtMessageHandler next_message_handler;

/// This warning is the only notice that Qt gives, for X11 and for Wayland.
void WatchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains("connection broke")) {
        const std::scoped_lock lock(display_loss_mutex);
        try {
            if (const auto last_words = std::exchange(on_display_loss, {}))
                last_words();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", ErrorText(error).utf8().c_str());
        }
    }
    next_message_handler(type, context, text);
}

} // namespace

DisplayLossWatcher::DisplayLossWatcher(std::function<void()> last_words)
{
    on_display_loss = std::move(last_words);
    next_message_handler = qInstallMessageHandler(WatchForDisplayLoss);
}

DisplayLossWatcher::~DisplayLossWatcher()
{
    qInstallMessageHandler(next_message_handler);
    const std::scoped_lock lock(display_loss_mutex);
    on_display_loss = {};
}

void WatchTermination()
{
    const int descriptor = Check(platform::WatchTerminationSignals(), u"WatchTermination : ");
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        Terminate();
    });
}

void OnTermination(QObject* context, std::function<void()> handler)
{
    handlers.push_back({context, std::move(handler)});
}

bool IsTerminating()
{
    return stage != Stage::Running;
}

} // namespace velkarn
