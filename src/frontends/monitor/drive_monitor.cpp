#include "frontends/monitor/drive_monitor.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "base/wildcards.h"
#include "dataset/lib/runs.h"
#include "dataset/lib/script.h"
#include "platform/file_io.h"
#include "suite/folders.h"
#include "suite/velkarn_error.h"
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

/// The question to ask before the script writes anything but a new file on its own drive; empty when there is
/// none.
QString TargetQuestion(const xstring& script, const dslib::backup_job& job, const platform::Mount& drive,
                       const std::vector<platform::Mount>& mounts)
{
    dslib::BackupOutput output;
    try {
        output = dslib::ChooseBackupOutput(job, GetFileBaseName(script));
    } catch (const generic_error&) {
        // Where it would write cannot be told, so it might be anywhere.
        return Text("MONITOR.QUE_OUTSIDE_TARGET", script, job.target_dir);
    }
    // Links are followed, so that a folder on the drive cannot stand for one elsewhere: the question names
    // the file that the run writes. An update opens the file through a link in its place; a new or
    // replacing file takes the place of the name itself.
    const std::string place =
        output.action == dslib::name_conflict::update
            ? platform::RealPathAsFarAsExists(output.path.native())
            : JoinPath(
                  xstring::from_native(platform::RealPathAsFarAsExists(GetFileDir(output.path).native())),
                  GetFileName(output.path))
                  .native();
    if (output.action == dslib::name_conflict::replace)
        return Text("MONITOR.QUE_REPLACE_TARGET", script, xstring::from_native(place));
    if (output.action == dslib::name_conflict::update)
        return Text("MONITOR.QUE_UPDATE_TARGET", script, xstring::from_native(place));
    const platform::Mount* holder = platform::FindMount(mounts, place);
    if (!holder || holder->id != drive.id || holder->point != drive.point)
        return Text("MONITOR.QUE_OUTSIDE_TARGET", script, xstring::from_native(place));
    return {};
}

/// Anybody's drive may be plugged in, so nothing of the user's is replaced, changed, written elsewhere or
/// destroyed on a script's word alone.
bool MayRun(const xstring& script, const platform::Mount& drive, const std::vector<platform::Mount>& mounts)
{
    const dslib::backup_job job = dslib::ReadBackupScript(script).job;
    std::vector<QString> questions;
    if (QString question = TargetQuestion(script, job, drive, mounts); !question.isEmpty())
        questions.push_back(std::move(question));
    if (job.shred_after)
        questions.push_back(Text("MONITOR.QUE_SHRED_AFTER", script));
    try {
        return std::ranges::all_of(questions, [](const QString& question) {
            return AskYesNo(question, {.severity = Severity::Warning, .default_no = true});
        });
    } catch (const nobody_to_ask&) {
        ShowWarning(Text("MONITOR.NOT_RUN_UNASKED", script));
        return false;
    }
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
        const platform::Mount drive = arrived_.front();
        arrived_.erase(arrived_.begin());
        for (const xstring& script : ListScripts(xstring::from_native(drive.point))) {
            RunGuarded([&] {
                if (!IsTerminating() && MayRun(script, drive, known_))
                    RunAndWait(script);
            });
        }
    }
}

} // namespace velkarn::frontends
