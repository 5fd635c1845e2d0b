#pragma once

#include "base/xstring.h"
#include "platform/mounts.h"

#include <functional>

namespace velkarn::frontends {

/// Has VelkarnBackup run the scripts in the root of each drive that is mounted after its own start.
class DriveMonitor {
public:
    using MountSource = std::function<std::vector<platform::Mount>()>;

    explicit DriveMonitor(MountSource mounts);

    /// Returns when the last script of the drives that have arrived has run. Call it meanwhile too; it then
    /// only notes the change. A drive that is put back gets its old id, so every absence must be seen.
    void OnDeviceChange();

private:
    MountSource mounts_;
    std::vector<platform::Mount> known_;
    std::vector<platform::Mount> arrived_;
    bool running_ = false;
};

} // namespace velkarn::frontends
