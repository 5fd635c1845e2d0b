#include "ui/termination.h"

#include "base/check.h"
#include "base/error.h"
#include "keys/key_prompts.h"
#include "platform/process.h"
#include "suite/unattended_prompts.h"
#include "ui/guard.h"
#include "ui/runner.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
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
QLoggingCategory::CategoryFilter next_category_filter;
/// Categories whose warnings were turned off, which the watcher still has to hear.
std::mutex muted_mutex;
std::set<std::string> muted_categories;

bool MayCarryDisplayLoss(const char* category)
{
    return std::string_view(category) == "default" || std::string_view(category).starts_with("qt.qpa");
}

void KeepDisplayWarnings(QLoggingCategory* category)
{
    if (next_category_filter)
        next_category_filter(category);
    if (!MayCarryDisplayLoss(category->categoryName()))
        return;
    const std::scoped_lock lock(muted_mutex);
    if (category->isWarningEnabled())
        muted_categories.erase(category->categoryName());
    else
        muted_categories.insert(category->categoryName());
    category->setEnabled(QtWarningMsg, true);
}

bool IsMuted(const QMessageLogContext& context)
{
    const std::scoped_lock lock(muted_mutex);
    return muted_categories.contains(context.category ? context.category : "default");
}

class NobodyToAskForKeys final : public KeyPrompts {
public:
    std::optional<KeyChoice> AskKey(const KeyQuestion&) override { ThrowNobodyToAsk(); }
};

/// Qt ends the process as soon as this returns, and would do so at once if an event were processed. So the
/// last words run here, with nobody to ask, long calls in place and no window shown.
void SayLastWords(const std::function<void()>& last_words)
{
    UnattendedPrompts nobody;
    const ScopedPrompts prompts(nobody);
    NobodyToAskForKeys nobody_for_keys;
    const ScopedKeyPrompts key_prompts(nobody_for_keys);
    // A long call that is cancelled ends soon, and leaves what it has done so far in good order.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QDialog*>(window); progress && IsNotice(progress))
            progress->reject();
    EndLongCallsWithoutEvents();
    try {
        last_words();
    } catch (...) {
        ResumeEvents();
        throw;
    }
    ResumeEvents();
}

/// This warning is the only notice that Qt gives, for X11 and for Wayland.
void WatchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains("connection broke") && IsGuiThread()) {
        const std::scoped_lock lock(display_loss_mutex);
        try {
            if (const auto last_words = std::exchange(on_display_loss, {}))
                SayLastWords(last_words);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", ErrorText(error).utf8().c_str());
        }
    }
    if (type != QtWarningMsg || !IsMuted(context))
        next_message_handler(type, context, text);
}

} // namespace

DisplayLossWatcher::DisplayLossWatcher(std::function<void()> last_words)
{
    on_display_loss = std::move(last_words);
    next_message_handler = qInstallMessageHandler(WatchForDisplayLoss);
    // Logging rules may have turned the warning off, and the handler hears only what is on.
    // The new filter runs at once, and needs the one before it.
    next_category_filter = QLoggingCategory::installFilter(nullptr);
    QLoggingCategory::installFilter(KeepDisplayWarnings);
}

DisplayLossWatcher::~DisplayLossWatcher()
{
    QLoggingCategory::installFilter(next_category_filter);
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
