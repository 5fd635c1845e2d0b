#pragma once

#include <QPointer>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

/// Widgets live on the GUI thread and long calls on workers; these carry calls between the two.
namespace velkarn {

namespace detail {

void RunLong(const std::function<void()>& call);
void OnGuiThread(const std::function<void()>& call);

template <class Call>
auto ResultThrough(void (*carrier)(const std::function<void()>&), Call& call)
{
    using Result = std::invoke_result_t<Call&>;
    if constexpr (std::is_void_v<Result>) {
        carrier(std::ref(call));
    } else {
        std::optional<Result> result;
        carrier([&] { result.emplace(call()); });
        return std::move(*result);
    }
}

} // namespace detail

bool IsGuiThread();

/// Runs `call` on a worker and returns its result or rethrows its error. Meanwhile the windows that already
/// exist repaint and timers fire, but they take no input; prompts and progress windows work as usual. Views
/// must not paint from data that the call changes. Off the GUI thread this is a plain call.
template <class Call>
auto RunLong(Call&& call)
{
    return detail::ResultThrough(detail::RunLong, call);
}

/// Runs `call` on the GUI thread, waits, and returns its result or rethrows its error. The GUI thread must
/// therefore never wait for a caller except inside RunLong. Throws user_abort once the application has gone.
template <class Call>
auto OnGuiThread(Call&& call)
{
    return detail::ResultThrough(detail::OnGuiThread, call);
}

/// Queues `call` from any thread. It is dropped if `context`, an object of the GUI thread, goes first; its
/// error is shown.
void PostToGui(QObject* context, std::function<void()> call);

/// For the destructor of an object that holds a widget and may live on any thread.
void DeleteOnGuiThread(const QPointer<QWidget>& widget) noexcept;

/// Whether the GUI thread is inside RunLong. Timers that would start work of their own ask this first.
bool IsBusy();
/// Whether a long call keeps input from this window.
bool IsBusy(const QWidget* window);

/// Like PostToGui, but also waits until no long call runs and no modal dialog is open.
void WhenIdle(QObject* context, std::function<void()> call);

/// Lets a window take input during long calls, for the sake of its Cancel button.
void KeepUsableWhileBusy(QWidget* window);

/// For a program whose display has gone, which must process no event: from now on long calls run on the
/// calling thread. A worker that is still under way is served its calls to the GUI thread until it ends.
/// False when it cannot end: the GUI thread is inside one of its calls, which can now never return.
bool EndLongCallsWithoutEvents();
/// Where the program goes on after all.
void ResumeEvents();
/// Whether EndLongCallsWithoutEvents is in force, on the GUI thread: a dialog shown now would process events.
bool WithoutEvents();

} // namespace velkarn
