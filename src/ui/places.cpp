#include "ui/places.h"

#include "platform/file_io.h"
#include "platform/mounts.h"
#include "platform/xdg.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <algorithm>

namespace velkarn {
namespace {

/// A volume that a person keeps files on, as opposed to the system's plumbing.
bool IsVolume(const platform::Mount& mount)
{
    if (mount.point == "/" || mount.kind == platform::MountKind::Pseudo ||
        mount.kind == platform::MountKind::Memory)
        return false;
    const auto below = [&](const std::string& folder) { return (mount.point + '/').starts_with(folder); };
    if (below("/run/media/"))
        return true;
    for (const char* system :
         {"/boot/", "/dev/", "/etc/", "/proc/", "/run/", "/snap/", "/sys/", "/usr/", "/var/"})
        if (below(system))
            return false;
    // A file can be a mount point too. A server that has gone would block the look.
    return mount.kind == platform::MountKind::Network ||
           platform::Stat(mount.point).value_or({}).kind == platform::FileKind::Folder;
}

} // namespace

Place DesktopPlace()
{
    return {{}, Text("UI.PLACE_DESKTOP"), Icon("user-desktop")};
}

std::vector<Place> ListPlaces()
{
    std::vector<Place> places;
    const auto add = [&](const std::string& folder, const QString& name, const char* icon,
                         bool volume = true) {
        const xstring path = xstring::from_native(folder);
        if (std::none_of(places.begin(), places.end(),
                         [&](const Place& place) { return place.path == path; }))
            places.push_back({path, name.isEmpty() ? ToQt(path).section('/', -1) : name, Icon(icon), volume});
    };
    std::string home = platform::HomeFolder();
    // Selecting a link would store the link, and nothing of the folder.
    if (platform::Stat(home).value_or({}).kind == platform::FileKind::Link)
        home = platform::RealPath(home).value_or(home);
    if (home != "/")
        add(home, Text("UI.PLACE_HOME"), "user-home", false);
    add("/", Text("UI.PLACE_FILE_SYSTEM"), "drive-harddisk");
    for (const platform::Mount& mount : platform::ListMounts().value_or({}))
        if (IsVolume(mount))
            add(mount.point, {}, mount.removable || mount.usb ? "drive-removable-media" : "drive-harddisk");
    return places;
}

} // namespace velkarn
