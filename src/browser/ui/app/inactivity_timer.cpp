#include "browser/ui/app/inactivity_timer.h"

#include "ui/guard.h"

#include <QGuiApplication>

#include <algorithm>
#include <optional>

// Last, because its macros collide with Qt's names.
#include <X11/extensions/scrnsaver.h>
#undef KeyPress

namespace velkarn::browser {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPollInterval{1000};

/// Since the last input to any program, where the display tells that.
std::optional<milliseconds> DesktopIdleTime()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    int event_base = 0;
    int error_base = 0;
    XScreenSaverInfo info{};
    if (!display || !XScreenSaverQueryExtension(display, &event_base, &error_base) ||
        !XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info))
        return std::nullopt;
    return milliseconds(info.idle);
}

} // namespace

InactivityTimer::InactivityTimer(std::function<void()> on_idle)
{
    connect(&poll_, &QTimer::timeout, this, Guard([this, on_idle = std::move(on_idle)] {
        if (IdleTime() >= interval_)
            on_idle();
    }));
}

void InactivityTimer::SetInterval(milliseconds interval)
{
    interval_ = interval;
    since_input_.start();
    if (interval.count() > 0) {
        qApp->installEventFilter(this);
        poll_.start(std::min(interval, kPollInterval));
    } else {
        qApp->removeEventFilter(this);
        poll_.stop();
    }
}

milliseconds InactivityTimer::IdleTime() const
{
    return DesktopIdleTime().value_or(milliseconds(since_input_.elapsed()));
}

bool InactivityTimer::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchUpdate: since_input_.start(); break;
    default: break;
    }
    return false;
}

} // namespace velkarn::browser
