#include "browser/ui/app/drive_watcher.h"

#include "ui/guard.h"

#include <QSocketNotifier>

#include <algorithm>

namespace velkarn::browser {
namespace {

using Points = std::vector<std::string>;

std::optional<Points> LocalMountPoints()
{
    const auto mounts = platform::ListMounts();
    if (!mounts)
        return std::nullopt;
    Points points;
    for (const platform::Mount& mount : *mounts)
        if (mount.kind == platform::MountKind::Disk || mount.kind == platform::MountKind::Optical)
            points.push_back(mount.point);
    return points;
}

void ReportMissing(const Points& points, const Points& from, const DriveWatcher::Handler& handler)
{
    for (const std::string& point : points)
        if (handler && std::find(from.begin(), from.end(), point) == from.end())
            handler(xstring::from_native(point));
}

} // namespace

DriveWatcher::DriveWatcher(QObject* parent, Handler on_arrival, Handler on_removal)
    : QObject(parent), on_arrival_(std::move(on_arrival)), on_removal_(std::move(on_removal))
{
    auto opened = platform::MountWatcher::open();
    if (!opened)
        return;
    watcher_.emplace(std::move(*opened));
    points_ = LocalMountPoints().value_or(Points());
    auto* notifier = new QSocketNotifier(watcher_->descriptor(), QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, this, Guard([this] { Compare(); }));
}

void DriveWatcher::Compare()
{
    const Points before = std::exchange(points_, LocalMountPoints().value_or(points_));
    ReportMissing(before, points_, on_removal_);
    ReportMissing(points_, before, on_arrival_);
}

} // namespace velkarn::browser
