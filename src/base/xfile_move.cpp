#include "base/xfile.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_attributes.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/replacement_file.h"
#include "platform/file_io.h"

namespace dori {
namespace {

constexpr std::size_t kCopyBufferSize = 256 * 1024;

/// Contents, permissions and times. It never replaces, and a failure leaves no part of a copy.
void CopyFile(const xstring& to, const xstring& from)
{
    xfile source(from, Access::Read, Disposition::OpenExisting, Share::Read);
    const FileStatus status = source.status();
    if (PathExists(to))
        throw win_error(ErrorCode::FileExists);

    ReplacementFile copy(to, kPrivateFileMode);
    SecretBytes buffer(kCopyBufferSize);
    while (const std::size_t count = source.read_some(buffer.data(), buffer.size()))
        copy.file().write(buffer.data(), count);
    CopyAttributes(copy.file().descriptor(), source.descriptor(), status);
    copy.commit_new();
}

void MoveAcrossMounts(const xstring& to, const xstring& from)
{
    const FileKind kind = GetFileStatus(from).kind;
    if (kind == FileKind::File) {
        CopyFile(to, from);
    } else if (kind == FileKind::Link) {
        Check(platform::MakeLink(to.native(), Check(platform::ReadLink(from.native()), {})), {});
        SyncParentDir(to);
    } else {
        throw win_error(ErrorCode::NotSameDevice);
    }

    const auto removed = platform::RemoveFile(from.native());
    // After some failures the source is gone all the same, and then the copy is all that is left.
    if (!removed && PathExists(from))
        (void)platform::RemoveFile(to.native());
    Check(removed, {});
}

} // namespace

void xfile::move_file(const xstring& new_name, const xstring& existing_name)
try {
    const xstring from = WithoutTrailingSlash(NormalPath(existing_name));
    const xstring to = WithoutTrailingSlash(NormalPath(new_name));
    const auto renamed = platform::Rename(from.native(), to.native());
    if (renamed.error() == EXDEV)
        MoveAcrossMounts(to, from);
    else
        Check(renamed, {});
} catch (win_error& error) {
    error.set_prefix(u"xfile::move_file : " + existing_name);
    throw;
}

} // namespace dori
