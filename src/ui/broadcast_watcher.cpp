#include "ui/broadcast_watcher.h"

#include "base/check.h"
#include "ui/guard.h"

namespace velkarn {

BroadcastWatcher::BroadcastWatcher(std::string_view name, Handler on_message, std::function<void()> on_missed)
    : listener_(Check(platform::BroadcastListener::open(name), u"BroadcastWatcher : ")),
      notifier_(listener_.descriptor(), QSocketNotifier::Read), on_message_(std::move(on_message)),
      on_missed_(std::move(on_missed))
{
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { Drain(); });
}

void BroadcastWatcher::Drain()
{
    while (const auto message = listener_.receive())
        RunGuarded([&] { on_message_(*message); });
    if (listener_.missed_some() && on_missed_)
        RunGuarded(on_missed_);
}

} // namespace velkarn
