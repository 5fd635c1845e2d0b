#include "browser/ui/app/drive_watcher.h"

#include "ui/guard.h"

#include <QSocketNotifier>

#include <algorithm>

namespace velkarn::browser {
namespace {

using Mounts = std::vector<platform::Mount>;

std::optional<Mounts> LocalMounts()
{
    auto mounts = platform::ListMounts();
    if (!mounts)
        return std::nullopt;
    std::erase_if(*mounts, [](const platform::Mount& mount) {
        return mount.kind != platform::MountKind::Disk && mount.kind != platform::MountKind::Optical;
    });
    return std::move(*mounts);
}

bool HasPoint(const Mounts& mounts, const std::string& point)
{
    return std::ranges::any_of(mounts, [&](const platform::Mount& mount) { return mount.point == point; });
}

} // namespace

DriveChanges CompareDrives(const Mounts& before, const Mounts& now,
                           const std::vector<std::string>& empty_before)
{
    DriveChanges changes;
    for (const platform::Mount& mount : before)
        if (!HasPoint(now, mount.point))
            changes.removed.push_back(xstring::from_native(mount.point));
    for (const platform::Mount& mount : now) {
        // A stick comes with its medium, so each of its volumes arrives, also when it comes back under the
        // same name. An image's loop device stands empty too, but is no drive of removable media.
        const bool medium = mount.removable && std::ranges::count(empty_before, mount.disk) > 0;
        if (!medium && !HasPoint(before, mount.point))
            changes.arrived.push_back(xstring::from_native(mount.point));
    }
    return changes;
}

DriveWatcher::DriveWatcher(QObject* parent, Handler on_arrival, Handler on_removal)
    : QObject(parent), on_arrival_(std::move(on_arrival)), on_removal_(std::move(on_removal))
{
    auto opened = platform::MountWatcher::open();
    if (!opened)
        return;
    watcher_.emplace(std::move(*opened));
    mounts_ = LocalMounts().value_or(Mounts());
    empty_drives_ = platform::ListEmptyDrives();
    auto* notifier = new QSocketNotifier(watcher_->descriptor(), QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, this, Guard([this] { Compare(); }));
}

void DriveWatcher::Compare()
{
    const Mounts before = std::exchange(mounts_, LocalMounts().value_or(mounts_));
    const std::vector<std::string> empty_before = std::exchange(empty_drives_, platform::ListEmptyDrives());
    const DriveChanges changes = CompareDrives(before, mounts_, empty_before);
    for (const xstring& point : changes.removed)
        if (on_removal_)
            on_removal_(point);
    for (const xstring& point : changes.arrived)
        if (on_arrival_)
            on_arrival_(point);
}

} // namespace velkarn::browser
