#include "dataset/lib/locations.h"

#include "base/check.h"
#include "base/drives.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "dataset/lib/dataset_names.h"
#include "platform/file_io.h"
#include "platform/runtime_folder.h"
#include "suite/catalogue.h"
#include "suite/folders.h"

namespace velkarn::dslib {
namespace {

xstring FolderOf(DatasetFile kind)
{
    return kind == DatasetFile::BackupScript ? GetBackupScriptDir() : GetFilesetDir();
}

/// Its name is the same for every run, so that a backup whose upload failed is replaced and not piled up.
xstring GetUploadFolder()
{
    const std::string runtime = Check(platform::RuntimeFolder(), u"RuntimeFolder");
    const unsigned user = GetFileStatus(xstring::from_native(runtime)).owner;
    const xstring folder = Format(u"%svelkarn-uploads-%u", GetTempDir(), user);
    DirCreate(folder, kPrivateFolderMode);
    const FileStatus status = GetFileStatus(folder);
    if (status.kind != FileKind::Folder || status.owner != user)
        throw win_error(ErrorCode::AccessDenied, folder);
    Check(platform::SetMode(folder.native(), kPrivateFolderMode), folder);
    return folder;
}

} // namespace

xstring GetBackupScriptDir()
{
    const xstring chosen = GetStringOption(StringOption::BackupScriptDirectory, OptionLayer::User);
    const xstring folder = chosen.empty() ? GetMyDocuments() + u"Velkarn Data/Backup Scripts" : chosen;
    // The key database lies in the same "Velkarn Data".
    DirCreate(folder, chosen.empty() ? kPrivateFolderMode : kOrdinaryFolderMode);
    return WithTrailingSlash(folder);
}

xstring ExtensionOf(DatasetFile kind)
{
    return kind == DatasetFile::BackupScript ? u".bk" : kind == DatasetFile::FilesetScript ? u".fs" : u".efs";
}

xstring DatasetPath(DatasetFile kind, const xstring& name)
{
    xstring path = FolderOf(kind) + name + ExtensionOf(kind);
    // A name from a command line is looked for in the folder, and "../x" is no file there.
    if (!IsBareName(name))
        throw win_error(ErrorCode::FileNotFound, path.shorten());
    return path;
}

std::vector<xstring> ListDatasets(DatasetFile kind)
{
    const xstring folder = FolderOf(kind);
    std::vector<xstring> names;
    for (const DirEntry& entry : ListDir(folder)) {
        // An extension in other letters would give a name that DatasetPath does not lead back from.
        const xstring name = GetFileBaseName(entry.name);
        if (name + ExtensionOf(kind) == entry.name &&
            GetFileKind(folder + entry.name, Links::Follow) == FileKind::File)
            names.push_back(name);
    }
    return names;
}

xstring GetUploaderDir()
{
    return WithTrailingSlash(GetProgramDir() + kUploaderFolder);
}

bool IsUploaderInstalled(const xstring& file_name)
{
    return !file_name.contains(u'/') && platform::IsExecutable((GetUploaderDir() + file_name).native());
}

std::vector<xstring> ListUploaders()
{
    std::vector<xstring> names;
    if (DirExists(GetUploaderDir()))
        for (DirEntry& entry : ListDir(GetUploaderDir()))
            if (IsUploaderInstalled(entry.name))
                names.push_back(std::move(entry.name));
    return names;
}

xstring GetTargetFolder(const backup_job& job)
{
    if (job.target_dir.empty())
        return GetBackupTargetDir();
    if (job.is_uploader()) {
        if (!IsUploaderInstalled(job.target_dir))
            throw app_error(GetMessageText("ERR.NO_UPLOADER", GetFileBaseName(job.target_dir)));
        return WithTrailingSlash(GetUploadFolder());
    }
    xstring folder = job.target_dir;
    if (folder.starts_with(u"?:"))
        folder = (job.path.empty() ? xstring(u"/") : GetMountPoint(job.path)) + folder.substring(2);
    return WithTrailingSlash(NormalPath(folder));
}

} // namespace velkarn::dslib
