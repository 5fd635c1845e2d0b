#include "ui/folder_watcher.h"

#include "platform/folder_watch.h"
#include "ui/guard.h"
#include "ui/runner.h"
#include "ui/windows.h"

#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>

namespace velkarn {

struct FolderWatcher::Watched {
    platform::FolderWatch watch;
    QSocketNotifier notifier{watch.descriptor(), QSocketNotifier::Read};
};

FolderWatcher::FolderWatcher(const QWidget* view, std::function<void()> on_changed)
{
    delay_.callOnTimeout([this, view, on_changed = std::move(on_changed)] {
        if (IsBusy() || IsAskingOver(view->window()))
            return;
        delay_.stop();
        since_report_.start();
        watched_->watch.clear();
        watched_->notifier.setEnabled(true);
        RunGuarded(on_changed);
    });
}

FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::Watch(const xstring& folder)
{
    delay_.stop();
    watched_.reset();
    auto watch = platform::FolderWatch::open(folder.native());
    if (!watch)
        return;
    watched_.reset(new Watched{std::move(*watch)});
    QObject::connect(&watched_->notifier, &QSocketNotifier::activated, &delay_, [this] {
        // The first change of a burst waits for the rest of it; a file that is written on and on is shown
        // growing, without a listing for each of its writes.
        constexpr qint64 kBurstMs = 250;
        constexpr qint64 kLeastIntervalMs = 1000;
        const qint64 since = since_report_.isValid() ? since_report_.elapsed() : kLeastIntervalMs;
        watched_->notifier.setEnabled(false);
        delay_.start(static_cast<int>(std::max(kBurstMs, kLeastIntervalMs - since)));
    });
}

} // namespace velkarn
