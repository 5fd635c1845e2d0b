#pragma once

#include "base/xstring.h"

#include <QIcon>
#include <QString>

#include <vector>

namespace velkarn {

struct Place {
    xstring path; ///< Without a trailing "/", except for the root.
    QString name;
    QIcon icon;
    bool is_volume = false; ///< "/" or a mount point.
};

/// The top of the folder tree, which is no folder itself: its path is empty.
Place DesktopPlace();
/// What the top holds: the home folder, "/" and the mounted volumes.
std::vector<Place> ListPlaces();

} // namespace velkarn
