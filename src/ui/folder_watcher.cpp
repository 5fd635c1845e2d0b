#include "ui/folder_watcher.h"

#include "platform/folder_watch.h"
#include "ui/guard.h"
#include "ui/runner.h"
#include "ui/windows.h"

#include <QSocketNotifier>
#include <QWidget>

namespace velkarn {

struct FolderWatcher::Watched {
    platform::FolderWatch watch;
    QSocketNotifier notifier{watch.descriptor(), QSocketNotifier::Read};
};

FolderWatcher::FolderWatcher(const QWidget* view, std::function<void()> on_changed)
{
    constexpr int kDelayMs = 250;
    delay_.setInterval(kDelayMs);
    delay_.callOnTimeout([this, view, on_changed = std::move(on_changed)] {
        if (IsBusy() || IsAskingOver(view->window()))
            return;
        delay_.stop();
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
        watched_->notifier.setEnabled(false);
        delay_.start();
    });
}

} // namespace velkarn
