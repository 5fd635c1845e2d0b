#pragma once

#include "base/xstring.h"
#include "platform/mounts.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace velkarn {

struct Place {
    xstring path; ///< Without a trailing "/", except for the root.
    QString name;
    QIcon icon;
    bool is_volume = false; ///< "/" or a mount point.
    /// False for a mount whose file system did not answer in time. It is shown, and not looked into.
    bool answers = true;
};

/// The top of the folder tree, which is no folder itself: its path is empty.
Place DesktopPlace();
/// What the top holds: the home folder, "/" and the mounted volumes. The mounts are looked at on threads of
/// their own, and one that keeps its thread waiting holds this up only the first time, and briefly.
std::vector<Place> ListPlaces();

/// Whether a mount point is a folder. It may never return.
using FolderLook = std::function<bool(const std::string& point)>;
/// The same for these mounts, looked at so.
std::vector<Place> ListPlaces(const std::vector<platform::Mount>& mounts, const FolderLook& is_folder);

} // namespace velkarn
