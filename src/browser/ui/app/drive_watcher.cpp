#include "browser/ui/app/drive_watcher.h"

#include "ui/guard.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace velkarn::browser {
namespace {

using Mounts = std::vector<platform::Mount>;

constexpr int kDriveLookMs = 2000;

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

void EmptiedDrives::Look(const std::vector<platform::BlockDevice>& devices)
{
    const auto is_there = [&](const platform::BlockDevice& drive) {
        return std::ranges::any_of(devices, [&](const platform::BlockDevice& device) {
            return device.name == drive.name && device.instance == drive.instance;
        });
    };
    std::erase_if(drives_, [&](const platform::BlockDevice& drive) { return !is_there(drive); });
    for (const platform::BlockDevice& device : devices)
        if (device.empty && !Contains(device.name))
            drives_.push_back(device);
}

bool EmptiedDrives::Contains(const std::string& disk) const
{
    return std::ranges::any_of(drives_,
                               [&](const platform::BlockDevice& drive) { return drive.name == disk; });
}

DriveChanges CompareDrives(const Mounts& before, const Mounts& now, const EmptiedDrives& emptied)
{
    DriveChanges changes;
    for (const platform::Mount& mount : before)
        if (!HasPoint(now, mount.point))
            changes.removed.push_back(xstring::from_native(mount.point));
    for (const platform::Mount& mount : now) {
        // An image's loop device stands empty too, but is no drive of removable media.
        const bool medium = mount.removable && emptied.Contains(mount.disk);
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
    LookAtDrives();
    auto* notifier = new QSocketNotifier(watcher_->descriptor(), QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, this, Guard([this] { Compare(); }));
    // A drive may be emptied without a change of mounts, as a disc that is taken out after it was unmounted.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, Guard([this] { LookAtDrives(); }));
    timer->start(kDriveLookMs);
}

void DriveWatcher::LookAtDrives()
{
    emptied_.Look(platform::ListBlockDevices());
}

void DriveWatcher::Compare()
{
    // A device that went is forgotten first, so that a stick put in under its name is no drive that stood
    // empty.
    LookAtDrives();
    const Mounts before = std::exchange(mounts_, LocalMounts().value_or(mounts_));
    const DriveChanges changes = CompareDrives(before, mounts_, emptied_);
    for (const xstring& point : changes.removed)
        if (on_removal_)
            on_removal_(point);
    for (const xstring& point : changes.arrived)
        if (on_arrival_)
            on_arrival_(point);
}

} // namespace velkarn::browser
