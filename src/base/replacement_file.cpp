#include "base/replacement_file.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "platform/file_io.h"

namespace dori {
namespace {

constexpr std::u16string_view kOpen = u"xfile::open : ";
constexpr int kMostLinks = 40;
constexpr unsigned kReadBits = 0444;

/// Where a chain of links ends, even when nothing is there yet.
xstring FollowLinks(xstring path)
{
    for (int count = 0; count < kMostLinks; ++count) {
        const auto link = platform::ReadLink(path.native());
        if (link.error() == EINVAL || link.error() == ENOENT)
            return path;
        const xstring target = xstring::from_native(Check(link, kOpen, path));
        path = NormalPath(IsAbsolutePath(target) ? target : GetFileDir(path) + target);
    }
    ThrowErrno(ELOOP, kOpen, path);
}

/// The status of the file to be replaced, if there is one. A rename would get around its write protection.
std::optional<FileStatus> ExamineTarget(const xstring& target)
{
    const auto found = platform::Stat(target.native());
    if (found.error() == ENOENT)
        return std::nullopt;
    const FileStatus status = Check(found, kOpen, target);
    if (status.kind != FileKind::File)
        ThrowErrno(status.kind == FileKind::Folder ? EISDIR : ENXIO, kOpen, target);
    if (!platform::IsWritable(target.native()))
        ThrowErrno(EACCES, kOpen, target);
    return status;
}

/// Where a step is not allowed, or the volume has no permissions, the new file stays private.
void InheritPermissions(int file, const FileStatus& old, unsigned allowed)
{
    const FileStatus own = platform::Stat(file).value_or({});
    if (own.owner != old.owner || own.group != old.group)
        if (!platform::SetOwner(file, old.owner, old.group))
            (void)platform::SetOwner(file, own.owner, old.group);

    const unsigned run_where_readable = (allowed & kReadBits) >> 2;
    if (const unsigned mode = old.mode & (allowed | run_where_readable); mode != own.mode)
        (void)platform::SetMode(file, mode);
}

} // namespace

ReplacementFile::ReplacementFile(const xstring& path, unsigned mode, TemporaryContents contents)
    : path_(NormalPath(path))
{
    if (path_.empty())
        throw win_error(ErrorCode::InvalidArgument, kOpen);
    target_ = FollowLinks(path_);
    const auto old = ExamineTarget(target_);
    try {
        file_ = CreateOwnTemporary(GetFileDir(target_), contents, old ? kPrivateFileMode : mode);
    } catch (win_error& error) {
        error.set_prefix(kOpen + path_);
        throw;
    }
    // Errors name the file that the user knows.
    temporary_ = std::exchange(file_.name_, path_);
    if (old)
        InheritPermissions(file_.descriptor(), *old, mode);
}

ReplacementFile::~ReplacementFile()
{
    if (!committed_)
        (void)platform::RemoveFile(temporary_.native());
}

void ReplacementFile::commit()
{
    publish(target_, true);
}

void ReplacementFile::commit_new()
{
    publish(path_, false);
}

void ReplacementFile::publish(const xstring& name, bool replace)
{
    if (file_.is_open())
        file_.flush();
    else
        xfile(temporary_, Access::Attributes, Disposition::OpenExisting, Share::ReadWrite).flush();

    const auto existing = replace ? platform::Existing::Replace : platform::Existing::Keep;
    Check(platform::Rename(temporary_.native(), name.native(), existing), u"xfile::move_file : ", path_);
    committed_ = true;
    try {
        SyncParentDir(name);
    } catch (...) {
        // A new file whose name may not last is not there at all: nothing that failed is left to be found.
        if (!replace)
            (void)platform::RemoveFile(name.native());
        throw;
    }
}

} // namespace dori
