#include "base/file_system.h"

#include "base/check.h"
#include "base/error.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "platform/file_io.h"

namespace dori {
namespace {

platform::Result<std::vector<platform::FolderEntry>> ListPath(const xstring& folder)
{
    const auto opened = platform::OpenFolder(NormalPath(folder).native(), Links::Follow);
    if (!opened)
        return opened.failure();
    return platform::ListFolder(opened->get());
}

void DeleteObject(const platform::At& object, const xstring& path)
{
    const auto found = platform::Stat(object);
    if (found.error() == ENOENT)
        return;
    const FileStatus status = Check(found, path);
    if (status.kind != FileKind::Folder)
        return Check(platform::RemoveFile(object), path);
    if (status.mount_root)
        ThrowErrno(EBUSY, path);

    if ((status.mode & kPrivateFolderMode) != kPrivateFolderMode)
        (void)platform::SetMode(object, status.mode | kPrivateFolderMode);
    const platform::Descriptor folder = Check(platform::OpenFolder(object), path);
    for (const platform::FolderEntry& entry : Check(platform::ListFolder(folder.get()), path))
        DeleteObject({folder.get(), entry.name}, JoinPath(path, xstring::from_native(entry.name)));
    Check(platform::RemoveFolder(object), path);
}

} // namespace

bool IsDirEmpty(const xstring& folder)
{
    auto entries = ListPath(folder);
    return entries.error() == ENOENT || Check(std::move(entries), u"IsDirEmpty : ", folder).empty();
}

bool IsDirWritable(const xstring& folder)
try {
    if (!DirExists(folder))
        return false;
    const xstring probe = CreateOwnTemporary(folder, TemporaryContents::Ciphertext).get_name();
    (void)platform::RemoveFile(probe.native());
    return true;
} catch (const win_error&) {
    return false;
}

std::vector<DirEntry> ListDir(const xstring& folder)
{
    std::vector<DirEntry> entries;
    for (const platform::FolderEntry& entry : Check(ListPath(folder), folder))
        entries.push_back({xstring::from_native(entry.name), entry.kind});
    return entries;
}

void DirCreate(const xstring& path, unsigned mode)
{
    if (path.empty())
        throw app_error(u"DirCreate : Empty argument is invalid.");
    const xstring normal = NormalPath(path);
    if (DirExists(normal))
        return;

    for (int start = 1; start < normal.length();) {
        const int slash = normal.find(u'/', start);
        const xstring folder = normal.left(slash);
        if (!DirExists(folder)) {
            const auto made = platform::MakeFolder(folder.native(), mode);
            // Somebody else may have been quicker.
            if (made.error() != EEXIST)
                Check(made, u"DirCreate : ", normal.substring(start));
            else if (!DirExists(folder))
                throw win_error(ErrorCode::CannotMake, u"DirCreate : " + normal.substring(start));
        }
        start = folder.length() + 1;
    }
}

void DirRemove(const xstring& folder)
{
    Check(platform::RemoveFolder(NormalPath(folder).native()), folder);
}

void DeleteTree(const xstring& path)
{
    const xstring normal = WithoutTrailingSlash(NormalPath(path));
    if (normal.empty() || IsRootDir(normal))
        throw win_error(ErrorCode::InvalidArgument, u"DeleteTree : " + path);
    DeleteObject(normal.native(), normal);
}

void SyncParentDir(const xstring& path)
{
    const xstring folder = ParentDir(NormalPath(path));
    Check(platform::SyncFolder(folder.native()), u"xfile::flush : ", folder);
}

} // namespace dori
