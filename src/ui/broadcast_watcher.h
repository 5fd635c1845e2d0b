#pragma once

#include "platform/broadcast.h"

#include <QSocketNotifier>

#include <functional>

namespace velkarn {

/// Hears platform::PostBroadcast on the GUI thread, for as long as it lives. The handlers are guarded, and
/// are also called during long calls and modal dialogs: see WhenIdle. Throws when it cannot listen.
class BroadcastWatcher {
public:
    using Handler = std::function<void(const platform::Datagram& message)>;

    /// `on_missed` is told when messages were lost to a full queue.
    BroadcastWatcher(std::string_view name, Handler on_message, std::function<void()> on_missed = {});

private:
    void Drain();

    platform::BroadcastListener listener_;
    QSocketNotifier notifier_;
    Handler on_message_;
    std::function<void()> on_missed_;
};

} // namespace velkarn
