#pragma once

#include "base/xstring.h"
#include "platform/mounts.h"

#include <QObject>

#include <functional>
#include <optional>

namespace velkarn::browser {

struct DriveChanges {
    std::vector<xstring> arrived;
    std::vector<xstring> removed;
};

/// The local volumes that came and went, by their mount points. A medium put into a drive of removable media
/// that stood empty at the last look (`empty_before`, as from platform::ListEmptyDrives), as a disc into its
/// drive or a card into its reader, is no arrival; taking it out is a removal.
DriveChanges CompareDrives(const std::vector<platform::Mount>& before,
                           const std::vector<platform::Mount>& now,
                           const std::vector<std::string>& empty_before);

/// Tells of local volumes that come and go, as CompareDrives sees them. Network shares are passed over.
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
    std::vector<platform::Mount> mounts_;
    std::vector<std::string> empty_drives_;
};

} // namespace velkarn::browser
