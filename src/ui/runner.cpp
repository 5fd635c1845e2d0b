#include "ui/runner.h"

#include "base/error.h"
#include "ui/guard.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace velkarn {
namespace {

constexpr char kUsableWhileBusy[] = "usableWhileBusy";
constexpr int kIdleRetryMs = 100;

class BusyScope;
std::vector<const BusyScope*> running_calls;
std::atomic<int> running_workers = 0;
/// How deep the GUI thread is in calls that workers wait for.
int serving_workers = 0;
bool without_events = false;

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close: return true;
    default: return false;
    }
}

/// Keeps input from the windows that exist when it is made. Unlike a modal dialog, it needs nothing on
/// screen.
class BusyScope final : public QObject {
public:
    BusyScope()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->property(kUsableWhileBusy).toBool())
                continue;
            blocked_.emplace_back(window);
            if (window->isVisible() && !window->testAttribute(Qt::WA_SetCursor)) {
                window->setCursor(Qt::BusyCursor);
                with_cursor_.emplace_back(window);
            }
        }
        qApp->installEventFilter(this);
        running_calls.push_back(this);
    }

    ~BusyScope() override
    {
        running_calls.pop_back();
        for (const auto& window : with_cursor_)
            if (window)
                window->unsetCursor();
    }

    bool Blocks(const QWidget* window) const
    {
        return std::find(blocked_.begin(), blocked_.end(), window) != blocked_.end();
    }

private:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!IsInput(event->type()) || !receiver->isWidgetType())
            return false;
        const QWidget* window = static_cast<QWidget*>(receiver)->window();
        // A dialog that ends itself also goes through a close event, but not one from the desktop.
        const bool ends_itself =
            event->type() == QEvent::Close && !event->spontaneous() && window->inherits("QDialog");
        if (!Blocks(window) || ends_itself)
            return false;
        // An accepted override turns a shortcut into a key press, which ends here too.
        event->setAccepted(event->type() == QEvent::ShortcutOverride);
        return true;
    }

    std::vector<QPointer<QWidget>> blocked_;
    std::vector<QPointer<QWidget>> with_cursor_;
};

std::exception_ptr ErrorOf(const std::function<void()>& call)
{
    try {
        call();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace

bool IsGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

void detail::RunLong(const std::function<void()>& call)
{
    if (!IsGuiThread() || without_events)
        return call();

    BusyScope busy;
    std::exception_ptr error;
    bool done = false;
    ++running_workers;
    std::thread worker([&] {
        error = ErrorOf(call);
        --running_workers;
        QMetaObject::invokeMethod(
            &busy, [&] { done = true; }, Qt::QueuedConnection);
    });
    // Not a QEventLoop: a request to quit would end that while the worker still needs this thread.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

void detail::OnGuiThread(const std::function<void()>& call)
{
    if (IsGuiThread())
        return call();

    std::optional<std::exception_ptr> outcome;
    if (qApp)
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                ++serving_workers;
                outcome = ErrorOf(call);
                --serving_workers;
            },
            Qt::BlockingQueuedConnection);
    if (!outcome)
        throw user_abort();
    if (*outcome)
        std::rethrow_exception(*outcome);
}

void PostToGui(QObject* context, std::function<void()> call)
{
    QMetaObject::invokeMethod(context, Guard(std::move(call)), Qt::QueuedConnection);
}

void DeleteOnGuiThread(const QPointer<QWidget>& widget) noexcept
{
    // This fails only when the application has gone, and its windows with it.
    ErrorOf([&] { velkarn::OnGuiThread([&] { delete widget.data(); }); });
}

bool IsBusy()
{
    return !running_calls.empty();
}

bool IsBusy(const QWidget* window)
{
    return std::ranges::any_of(running_calls, [&](const BusyScope* call) { return call->Blocks(window); });
}

void WhenIdle(QObject* context, std::function<void()> call)
{
    PostToGui(context, [context, call] {
        if (IsBusy() || QApplication::activeModalWidget())
            QTimer::singleShot(kIdleRetryMs, context, [context, call] { WhenIdle(context, call); });
        else
            call();
    });
}

void KeepUsableWhileBusy(QWidget* window)
{
    window->setProperty(kUsableWhileBusy, true);
}

bool EndLongCallsWithoutEvents()
{
    constexpr std::chrono::milliseconds kPoll{10};
    without_events = true;
    if (serving_workers > 0)
        return running_workers == 0;
    // Only the calls that workers wait for: anything else might paint.
    while (running_workers > 0) {
        QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

void ResumeEvents()
{
    without_events = false;
}

bool WithoutEvents()
{
    return without_events;
}

} // namespace velkarn
