#pragma once

#include "base/xstring.h"
#include "platform/mounts.h"

#include <QObject>

#include <functional>
#include <optional>

namespace velkarn::browser {

/// Tells of local volumes that come and go, by their mount points. Network shares are passed over.
class DriveWatcher final : public QObject {
public:
    using Handler = std::function<void(const xstring& mount_point)>;

    /// The handlers are guarded, and may be empty.
    DriveWatcher(QObject* parent, Handler on_arrival, Handler on_removal);

private:
    void Compare();

    Handler on_arrival_;
    Handler on_removal_;
    std::optional<platform::MountWatcher> watcher_;
    std::vector<std::string> points_;
};

} // namespace velkarn::browser
