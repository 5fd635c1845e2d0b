#include "ui/places.h"

#include "platform/file_io.h"
#include "platform/mounts.h"
#include "platform/xdg.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velkarn {
namespace {

/// How long a look at the mounts may hold up a window. A file system that answers at all does so at once.
constexpr auto kAnswerTime = std::chrono::milliseconds(400);

/// Whether a mount point is a folder, found out on a thread of its own.
struct Look {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<bool> folder;
};

/// Looks that have not come back. A hung file system keeps its thread, and is not asked again until it
/// answers.
struct PendingLooks {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Look>> by_point;
};

/// Never destroyed: a thread that comes back while the program ends still finds it.
PendingLooks& Pending()
{
    static auto* const pending = new PendingLooks;
    return *pending;
}

struct Started {
    std::shared_ptr<Look> look;
    bool earlier; ///< Still waiting from an earlier call.
};

Started StartLook(const std::string& point, const FolderLook& is_folder)
{
    PendingLooks& looks = Pending();
    const std::scoped_lock lock(looks.mutex);
    if (const auto pending = looks.by_point.find(point); pending != looks.by_point.end())
        return {pending->second, true};
    auto look = std::make_shared<Look>();
    looks.by_point[point] = look;
    std::thread([point, look, is_folder, &looks] {
        const bool folder = is_folder(point);
        {
            const std::scoped_lock answered(look->mutex);
            look->folder = folder;
        }
        look->done.notify_all();
        const std::scoped_lock forget(looks.mutex);
        if (const auto pending = looks.by_point.find(point);
            pending != looks.by_point.end() && pending->second == look)
            looks.by_point.erase(pending);
    }).detach();
    return {std::move(look), false};
}

/// Nothing when the file system has not answered by `deadline`.
std::optional<bool> AwaitLook(const Started& started, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(started.look->mutex);
    if (!started.earlier)
        started.look->done.wait_until(lock, deadline, [&] { return started.look->folder.has_value(); });
    return started.look->folder;
}

/// A volume that a person keeps files on, as opposed to the system's plumbing; its file system is still to
/// be asked whether the point is a folder.
bool MayBeVolume(const platform::Mount& mount)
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
    return true;
}

} // namespace

Place DesktopPlace()
{
    return {{}, Text("UI.PLACE_DESKTOP"), Icon("user-desktop")};
}

std::vector<Place> ListPlaces()
{
    return ListPlaces(platform::ListMounts().value_or({}), [](const std::string& point) {
        return platform::Stat(point).value_or({}).kind == platform::FileKind::Folder;
    });
}

std::vector<Place> ListPlaces(const std::vector<platform::Mount>& mounts, const FolderLook& is_folder)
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

    // A file can be a mount point too. A server that has gone would block the look, so it is not asked.
    std::vector<std::pair<platform::Mount, std::optional<Started>>> volumes;
    for (const platform::Mount& mount : mounts)
        if (MayBeVolume(mount)) {
            std::optional<Started> look;
            if (mount.kind != platform::MountKind::Network)
                look = StartLook(mount.point, is_folder);
            volumes.emplace_back(mount, std::move(look));
        }
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    for (const auto& [mount, look] : volumes) {
        const std::optional<bool> folder = look ? AwaitLook(*look, deadline) : true;
        if (folder == false)
            continue;
        const char* icon = mount.removable || mount.usb ? "drive-removable-media" : "drive-harddisk";
        const xstring path = xstring::from_native(mount.point);
        const bool first =
            std::ranges::none_of(places, [&](const Place& place) { return place.path == path; });
        add(mount.point,
            folder ? QString() : Text("UI.PLACE_NOT_ANSWERING", FromQt(ToQt(path).section('/', -1))), icon);
        if (first && !folder)
            places.back().answers = false;
    }
    return places;
}

} // namespace velkarn
