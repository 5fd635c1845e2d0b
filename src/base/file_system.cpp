#include "base/file_system.h"

#include "base/check.h"
#include "base/error.h"
#include "base/path.h"
#include "base/replacement_file.h"
#include "platform/file_io.h"

#include <algorithm>

namespace dori {
namespace {

platform::Result<FileStatus> StatPath(const xstring& path, Links links)
{
    // A trailing slash would make the kernel follow a link.
    return platform::Stat(WithoutTrailingSlash(NormalPath(path)).native(), links);
}

} // namespace

std::optional<FileStatus> FindFileStatus(const xstring& path, Links links)
try {
    if (const auto status = StatPath(path, links))
        return *status;
    return std::nullopt;
} catch (const win_error&) {
    return std::nullopt;
}

FileStatus GetFileStatus(const xstring& path, Links links)
{
    return Check(StatPath(path, links), path);
}

FileKind GetFileKind(const xstring& path, Links links)
{
    return FindFileStatus(path, links).value_or(FileStatus{}).kind;
}

bool PathExists(const xstring& path)
{
    return GetFileKind(path) != FileKind::Missing;
}

bool FileExists(const xstring& path)
{
    const FileKind kind = GetFileKind(path, Links::Follow);
    return kind != FileKind::Missing && kind != FileKind::Folder;
}

bool DirExists(const xstring& path)
{
    return GetFileKind(path, Links::Follow) == FileKind::Folder;
}

bool IsSameFile(const xstring& first, const xstring& second)
{
    const auto one = FindFileStatus(first, Links::Follow);
    const auto other = FindFileStatus(second, Links::Follow);
    return one && other && one->id == other->id;
}

std::uint64_t FileSize(const xstring& path)
{
    const FileStatus status = Check(StatPath(path, Links::Follow), u"FileSize : ", path);
    if (status.kind != FileKind::File)
        throw win_error(ErrorCode::FileNotFound, u"FileSize : " + path);
    return status.size;
}

xstring RealPath(const xstring& path)
{
    return xstring::from_native(
        platform::RealPathAsFarAsExists(WithoutTrailingSlash(NormalPath(path)).native()));
}

xstring WithRealParent(const xstring& path)
{
    const xstring normal = WithoutTrailingSlash(NormalPath(path));
    if (normal.empty() || IsRootDir(normal))
        return normal;
    return JoinPath(RealPath(ParentDir(normal)), GetFileName(normal));
}

xstring UniqueFileName(const xstring& path)
{
    const xstring bare = WithoutTrailingSlash(path);
    const xstring base = GetFileDir(bare) + GetFileBaseName(bare);
    const xstring extension = path.substring(base.length());
    xstring candidate = path;
    for (unsigned number = 2; PathExists(candidate); ++number)
        candidate = base + Format(u" (%u)", number) + extension;
    return candidate;
}

SecretBytes FileLoad(const xstring& path)
{
    xfile file(path, Access::Read, Disposition::OpenExisting, Share::Read);
    SecretBytes bytes(std::min<std::uint64_t>(file.size(), kFileLoadLimit));
    file.read(bytes.data(), bytes.size());
    return bytes;
}

void FileSave(const xstring& path, ByteView data, unsigned mode)
{
    // A rename knows nothing of share modes: an opener that bars writers must bar this too.
    if (FileExists(path))
        xfile(path, Access::Write, Disposition::OpenExisting, Share::ReadWrite).close();

    ReplacementFile replacement(path, mode);
    replacement.file().write(data);
    replacement.commit();
}

} // namespace dori
