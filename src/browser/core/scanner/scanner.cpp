#include "browser/core/scanner/scanner.h"

#include "base/check.h"
#include "base/drives.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/scanner/scan_settings.h"
#include "platform/mounts.h"
#include "suite/folders.h"
#include "suite/recognition.h"

namespace velkarn::browser {
namespace {

bool IsTestedByContents(const xstring& folder)
{
    switch (GetDriveKind(folder)) {
    case DRIVE_KIND::Fixed: return GetBooleanOption(BooleanOption::ByContentsOnHdd);
    case DRIVE_KIND::FixedUsb:
    case DRIVE_KIND::RemovableUsb: return GetBooleanOption(BooleanOption::ByContentsOnRemovableDrive);
    case DRIVE_KIND::CdRom: return GetBooleanOption(BooleanOption::ByContentsOnDvd);
    case DRIVE_KIND::Network: return GetBooleanOption(BooleanOption::ByContentsOnNetworkDrive);
    case DRIVE_KIND::RamDisk: return true;
    default: return false;
    }
}

bool HasStorageExtension(const xstring& name)
{
    const xstring_nocase extension = GetFileExt(name);
    return extension == u"edc" || extension == u"ebk" || extension == u"efs";
}

bool IsRemovable(DRIVE_KIND kind)
{
    return kind == DRIVE_KIND::FixedUsb || kind == DRIVE_KIND::RemovableUsb || kind == DRIVE_KIND::Removable;
}

} // namespace

CScanner::CScanner(std::function<void(const xstring&)> on_found) : on_found_(std::move(on_found))
{
    thread_.start();
}

CScanner::~CScanner()
{
    Cancel();
    const std::scoped_lock lock(mutex_);
    ending_ = true;
    wake_.notify_one();
}

void CScanner::QueueSources()
{
    const bool portable = IsPortableInstallation();
    const xstring home_drive = portable ? GetMountPoint(GetProgramDir()) : xstring();
    if (setting::kRememberRecent.Get() &&
        (portable ? setting::kScanRecentOnly : setting::kScanRecent).Get()) {
        for (const xstring& path : setting::kRecentContainers.Get()) {
            if (!portable || IsPathWithin(path, home_drive))
                AddFolder(GetFileDir(path), ScanDepth::Folder);
        }
    }
    if (!portable)
        QueueFixedSources();
    else if (setting::kScanHomeDrive.Get())
        AddFolder(home_drive, ScanDepth::Tree);
}

void CScanner::QueueFixedSources()
{
    for (const xstring& folder : setting::kDontScan.Get())
        dont_scan_.insert(WithoutTrailingSlash(folder));
    if (setting::kScanFilesets.Get()) {
        AddFolder(GetFilesetDir(), ScanDepth::Folder);
        AddFolder(GetBackupTargetDir(), ScanDepth::Folder);
    }
    for (const xstring& folder : setting::kScanFolders.Get())
        AddFolder(folder, ScanDepth::Folder);
    for (const xstring& folder : setting::kScanTrees.Get())
        AddFolder(folder, ScanDepth::Tree);
    if (setting::kScanRemovables.Get()) {
        for (const platform::Mount& mount : Check(platform::ListMounts(), u"CScanner::QueueSources")) {
            if (!mount.bind && IsRemovable(GetDriveKind(mount)))
                AddFolder(xstring::from_native(mount.point), ScanDepth::Tree);
        }
    }
}

void CScanner::AddFolder(const xstring& folder, ScanDepth depth, DontScanList list)
{
    const std::scoped_lock lock(mutex_);
    Job& job = work_.emplace(WithoutTrailingSlash(folder), Job{depth, list}).first->second;
    job = {std::max(job.depth, depth), std::max(job.list, list)};
}

void CScanner::Start()
{
    const std::scoped_lock lock(mutex_);
    status_.found = 0;
    status_.running |= !work_.empty();
    wake_.notify_one();
}

void CScanner::Cancel()
{
    const std::scoped_lock lock(mutex_);
    work_.clear();
    cancelled_ = true;
}

ScanStatus CScanner::status() const
{
    const std::scoped_lock lock(mutex_);
    return status_;
}

void CScanner::Run()
{
    std::unique_lock lock(mutex_);
    while (!ending_) {
        status_.running &= !work_.empty();
        if (!status_.running) {
            wake_.wait(lock);
            continue;
        }
        const auto next = work_.extract(work_.begin());
        cancelled_ = false;
        lock.unlock();
        WalkFolder(next.key(), next.mapped(), nullptr);
        lock.lock();
    }
}

void CScanner::WalkFolder(const xstring& folder, const Job& job, const Volume* above)
{
    Volume volume;
    std::vector<DirEntry> entries;
    try {
        volume.device = GetFileStatus(folder, Links::Follow).id.device;
        const bool same_volume = above && above->device == volume.device;
        if (!same_volume && platform::IsPseudoFileSystem(folder.native()))
            return;
        volume.by_contents = same_volume ? above->by_contents : IsTestedByContents(folder);
        entries = ListDir(folder);
    } catch (const generic_error&) {
        return;
    }
    {
        const std::scoped_lock lock(mutex_);
        status_.folder = folder;
    }

    const bool test_files = job.list == DontScanList::Ignore || !IsExcluded(folder);
    for (const DirEntry& entry : entries) {
        if (cancelled_)
            return;
        const xstring path = JoinPath(folder, entry.name);
        if (entry.kind == FileKind::Folder && job.depth == ScanDepth::Tree) {
            WalkFolder(path, job, &volume);
        } else if (entry.kind == FileKind::File && test_files &&
                   (volume.by_contents || HasStorageExtension(entry.name)) && IsStorageFile(path)) {
            on_found_(path);
            const std::scoped_lock lock(mutex_);
            ++status_.found;
        }
    }
}

} // namespace velkarn::browser
