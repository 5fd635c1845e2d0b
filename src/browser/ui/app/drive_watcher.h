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

/// The drives that have stood without a medium since they came, as a disc drive or a card reader does; a
/// stick comes with its medium and never counts. A medium put into one of these is no new drive.
class EmptiedDrives {
public:
    /// Notes the devices that are empty now, and forgets those that went, also when another came under the
    /// same name.
    void Look(const std::vector<platform::BlockDevice>& devices);
    bool Contains(const std::string& disk) const;

private:
    std::vector<platform::BlockDevice> drives_;
};

/// The local volumes that came and went, by their mount points. A medium put into a drive of removable media
/// that stood empty before, as a disc into its drive or a card into its reader, is no arrival; taking it out
/// is a removal.
DriveChanges CompareDrives(const std::vector<platform::Mount>& before,
                           const std::vector<platform::Mount>& now, const EmptiedDrives& emptied);

/// Tells of local volumes that come and go, as CompareDrives sees them. Network shares are passed over.
class DriveWatcher final : public QObject {
public:
    using Handler = std::function<void(const xstring& mount_point)>;

    /// The handlers are guarded, and may be empty.
    DriveWatcher(QObject* parent, Handler on_arrival, Handler on_removal);

private:
    void Compare();
    void LookAtDrives();

    Handler on_arrival_;
    Handler on_removal_;
    std::optional<platform::MountWatcher> watcher_;
    std::vector<platform::Mount> mounts_;
    EmptiedDrives emptied_;
};

} // namespace velkarn::browser
