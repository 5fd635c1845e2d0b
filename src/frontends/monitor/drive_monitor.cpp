#include "frontends/monitor/drive_monitor.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "base/wildcards.h"
#include "dataset/lib/script.h"
#include "suite/folders.h"
#include "ui/guard.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/termination.h"
#include "ui/text.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace velkarn::frontends {
namespace {

bool IsDrive(const platform::Mount& mount)
{
    return mount.kind == platform::MountKind::Disk && mount.block_device && !mount.loop && !mount.bind;
}

/// A remount changes the options, and is no arrival.
bool Holds(const std::vector<platform::Mount>& mounts, const platform::Mount& mount)
{
    return std::ranges::any_of(mounts, [&](const platform::Mount& other) {
        return other.id == mount.id && other.point == mount.point && other.source == mount.source;
    });
}

std::vector<xstring> ListScripts(const xstring& root)
{
    std::vector<xstring> scripts;
    try {
        for (const DirEntry& entry : ListDir(root))
            if (entry.kind == FileKind::File && MatchFilePattern(entry.name, u"*.bk", LetterCase::Ignore))
                scripts.push_back(JoinPath(root, entry.name));
    } catch (const generic_error&) {
        // Another user's drive, or one that has gone again.
    }
    return scripts;
}

/// Anybody's drive may be plugged in, so nothing is destroyed on a script's word alone.
bool MayRun(const xstring& script)
{
    return !dslib::ReadBackupScript(script).job.shred_after ||
           AskYesNo(Text("MONITOR.QUE_SHRED_AFTER", script),
                    {.severity = Severity::Warning, .default_no = true});
}

void RunAndWait(const xstring& script)
{
    try {
        RunLong([&] { RunProgramAndWait(GetProgramDir() + u"VelkarnBackup", {script}); });
    } catch (const win_error&) {
        // VelkarnBackup is not installed; when it runs, it shows its own errors.
    }
}

} // namespace

DriveMonitor::DriveMonitor(MountSource mounts) : mounts_(std::move(mounts)), known_(mounts_()) {}

void DriveMonitor::OnDeviceChange()
{
    const std::vector<platform::Mount> before = std::exchange(known_, mounts_());
    std::erase_if(arrived_, [&](const platform::Mount& mount) { return !Holds(known_, mount); });
    for (const platform::Mount& mount : known_)
        if (IsDrive(mount) && !Holds(before, mount))
            arrived_.push_back(mount);
    if (running_)
        return;

    const QScopedValueRollback running(running_, true);
    while (!arrived_.empty()) {
        const xstring root = xstring::from_native(arrived_.front().point);
        arrived_.erase(arrived_.begin());
        for (const xstring& script : ListScripts(root)) {
            RunGuarded([&] {
                if (!IsTerminating() && MayRun(script))
                    RunAndWait(script);
            });
        }
    }
}

} // namespace velkarn::frontends
