#include "dataset/editor/documents.h"

#include "base/drives.h"
#include "base/path.h"
#include "dataset/lib/script.h"
#include "suite/folders.h"
#include "suite/velkarn_error.h"

namespace velkarn::dastrel {
namespace {

/// A folder on the same USB drive as the script travels with it.
xstring PortableTarget(const xstring& target, const xstring& script)
{
    if (!IsAbsolutePath(target))
        return target;
    const DRIVE_KIND drive = GetDriveKind(script);
    if (drive != DRIVE_KIND::FixedUsb && drive != DRIVE_KIND::RemovableUsb)
        return target;
    const xstring mount_point = GetMountPoint(script);
    return GetMountPoint(target) == mount_point ? RelativeToVolume(target, mount_point) : target;
}

} // namespace

CDastrelDoc::CDastrelDoc(xstring name, xstring path, dslib::Selection selection)
    : name_(std::move(name)), path_(std::move(path)), selection_(std::move(selection))
{}

void CDastrelDoc::SetModifiedFlag(bool modified)
{
    modified_ = modified;
    if (on_title_changed_)
        on_title_changed_();
}

xstring CDastrelDoc::Title() const
{
    return modified_ ? name_ + u" *" : name_;
}

SelectionState CDastrelDoc::GetSelectionState(const xstring& path, platform::FileKind kind)
{
    const SelectionState state = dastrel::GetSelectionState(selection_.actions, path, kind);
    if (IsRedundant(selection_.actions, path)) {
        selection_.actions.erase(path);
        SetModifiedFlag();
    }
    return state;
}

void CDastrelDoc::CycleSelection(const xstring& path, platform::FileKind kind)
{
    if (!dslib::FitsScriptLine(path))
        throw velkarn_error("DASTREL.ERR_UNMARKABLE_PATH", path);
    try {
        const dslib::action next = NextAction(GetSelectionState(path, kind).action, kind);
        selection_.actions[path] = next;
    } catch (const velkarn_error&) {
        selection_.actions.erase(path);
    }
    SetModifiedFlag();
}

void CDastrelDoc::Save(const xstring& path)
{
    xstring normal = NormalPath(path);
    Write(normal);
    name_ = GetFileBaseName(normal);
    path_ = std::move(normal);
    SetModifiedFlag(false);
}

CBackupDoc::CBackupDoc(xstring name, const dslib::backup_job& job, dslib::Selection selection)
    : CDastrelDoc(std::move(name), job.path, std::move(selection)), job_(job)
{}

void CBackupDoc::Write(const xstring& path)
{
    dslib::backup_job saved = job_;
    saved.target_dir = PortableTarget(job_.target_dir, path);
    dslib::WriteBackupScript(path, saved, selection());
    job_ = std::move(saved);
}

void CBackupDoc::Encrypt(const dslib::FileList& files) const
{
    dslib::RunBackup(job_, name(), files, {.show_progress = true});
}

CFilesetDoc::CFilesetDoc(xstring name, xstring path, dslib::Selection selection)
    : CDastrelDoc(std::move(name), std::move(path), std::move(selection))
{}

void CFilesetDoc::Write(const xstring& path)
{
    dslib::WriteFilesetScript(path, selection());
}

void CFilesetDoc::Encrypt(const dslib::FileList& files) const
{
    dslib::RunEncryptFileset(name(), files, {.show_progress = true});
}

std::unique_ptr<CDastrelDoc> LoadDocument(const xstring& path)
{
    const xstring name = GetFileBaseName(path);
    if (xstring_nocase(path).ends_with(dslib::ExtensionOf(dslib::DatasetFile::FilesetScript)))
        return std::make_unique<CFilesetDoc>(name, NormalPath(path), dslib::ReadFilesetScript(path));

    dslib::BackupScript script = dslib::ReadBackupScript(path);
    if (script.job.is_uploader() && !dslib::IsUploaderInstalled(script.job.target_dir))
        script.job.target_dir = GetBackupTargetDir();
    return std::make_unique<CBackupDoc>(name, script.job, std::move(script.selection));
}

xstring RelativeToVolume(const xstring& folder, const xstring& mount_point)
{
    const xstring root = WithoutTrailingSlash(mount_point);
    return IsPathWithin(folder, root) ? u"?:/" + folder.substring(WithTrailingSlash(root).length()) : folder;
}

} // namespace velkarn::dastrel
