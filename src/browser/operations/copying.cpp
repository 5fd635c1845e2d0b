// Copy and Move.

#include "base/check.h"
#include "base/file_attributes.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "browser/operations/file_operations.h"
#include "engines/storage/leftovers.h"
#include "platform/file_io.h"
#include "suite/callbacks.h"
#include "suite/catalogue.h"
#include "suite/velkarn_error.h"

namespace velkarn::browser {
namespace {

using platform::Existing;

constexpr std::size_t kBlockSize = 1 << 20;

int Position(std::uint64_t part, std::uint64_t whole)
{
    return static_cast<int>(
        std::min<std::uint64_t>(part * kProgressDone / std::max<std::uint64_t>(whole, 1), kProgressDone - 1));
}

void RequireReplaceable(const xstring& source, const FileStatus& status, const xstring& target,
                        const FileStatus& found)
{
    if (status.kind == FileKind::Folder || found.kind == FileKind::Folder)
        throw velkarn_error("BROWSER.ERR_FILE_AND_FOLDER", target);
    if (found.kind != FileKind::File)
        return;
    if (status.kind == FileKind::Link && IsSameFile(source, target))
        throw velkarn_error("BROWSER.ERR_LINK_ONTO_ITS_FILE", target);
    // Whoever has a container open could not commit to it any more.
    if (platform::OpenFile(target.native(), {.share = Share::None}).error() == platform::kShareConflict)
        ThrowErrno(platform::kShareConflict, target);
}

class FileTransfer {
public:
    explicit FileTransfer(bool moving)
        : moving_(moving), progress_(GetMessageText(moving ? "BROWSER.MOVING" : "BROWSER.COPYING"))
    {}

    bool Run(const std::vector<xstring>& paths, const xstring& folder)
    {
        // A copy that was killed half-way may have left plaintext here.
        storage::ClearLeftoversIn(folder);
        bool complete = true;
        try {
            for (std::size_t done = 0; done < paths.size(); ++done) {
                overall_ = Position(done, paths.size());
                complete &= TransferInto(paths[done], folder);
            }
        } catch (const generic_error&) {
            // A transfer that is cancelled or fails later has still left these out.
            errors_.TellWhatWasIgnored();
            throw;
        }
        errors_.TellWhatWasIgnored();
        return complete;
    }

private:
    void Report(const xstring& path, int position)
    {
        if (!progress_(path, position, overall_))
            throw user_abort();
    }

    bool TransferInto(const xstring& source, const xstring& folder)
    {
        try {
            Report(source, 0);
            const FileStatus status = GetFileStatus(source);
            if (status.kind == FileKind::Folder && IsPathWithin(RealPath(folder), RealPath(source)))
                throw velkarn_error("BROWSER.ERR_FOLDER_INTO_ITSELF");
            return Transfer(source, status, JoinPath(folder, GetFileName(source)));
        } catch (const generic_error& error) {
            if (error.is_user_abort() || errors_(source, error) == ErrorAction::Abort)
                throw user_abort();
            return false;
        }
    }

    bool Transfer(const xstring& source, const FileStatus& status, xstring target)
    {
        const bool is_folder = status.kind == FileKind::Folder;
        Existing existing = Existing::Keep;
        while (const std::optional<FileStatus> found = FindFileStatus(target)) {
            if (is_folder && found->kind == FileKind::Folder)
                return TransferContents(source, target);
            NameConflict conflict{{source, status.modified, status.size},
                                  {target, found->modified, found->size}};
            const ReplaceAnswer answer = replace_(conflict);
            if (answer == ReplaceAnswer::Cancel)
                throw user_abort();
            if (answer == ReplaceAnswer::Skip)
                return false;
            if (answer == ReplaceAnswer::Replace) {
                RequireReplaceable(source, status, target, *found);
                existing = Existing::Replace;
                break;
            }
            target = answer == ReplaceAnswer::Rename ? JoinPath(ParentDir(target), conflict.new_name)
                                                     : UniqueFileName(target);
        }

        if (moving_) {
            const auto renamed = platform::Rename(source.native(), target.native(), existing);
            if (renamed)
                return true;
            if (renamed.error() != EXDEV)
                ThrowErrno(renamed.error(), target);
        }
        if (is_folder)
            return TransferNewFolder(source, status, target);
        CopyObject(source, status, target, existing);
        if (moving_)
            DeleteCopied(source, status, target);
        return true;
    }

    bool TransferNewFolder(const xstring& source, const FileStatus& status, const xstring& target)
    {
        const platform::Descriptor from = Check(platform::OpenFolder(source.native()), source);
        // Writable until it is filled, whatever the source is.
        Check(platform::MakeFolder(target.native(), (status.mode & kPermissionBits) | kPrivateFolderMode),
              target);
        if (moving_)
            SyncParentDir(target);
        const bool complete = TransferContents(source, target);
        CopyAttributes(Check(platform::OpenFolder(target.native()), target).get(), from.get(), status);
        return complete;
    }

    bool TransferContents(const xstring& source, const xstring& target)
    {
        bool complete = true;
        for (const DirEntry& entry : ListDir(source))
            complete &= TransferInto(JoinPath(source, entry.name), target);
        if (moving_ && complete && IsDirEmpty(source))
            DirRemove(source);
        return complete;
    }

    /// The copy gets its name only when it is whole.
    void CopyObject(const xstring& source, const FileStatus& status, const xstring& target, Existing existing)
    {
        if (status.kind == FileKind::Special)
            throw velkarn_error("BROWSER.ERR_SPECIAL_FILE");
        const xstring folder = ParentDir(target);
        const xstring part =
            JoinPath(folder, xstring::from_native(MakeOwnTemporaryName(TemporaryContents::Plaintext)));
        xfile copy;
        if (status.kind == FileKind::Link)
            Check(platform::MakeLink(part.native(), Check(platform::ReadLink(source.native()), source)),
                  target);
        else
            copy.open(part, Access::Write, Disposition::CreateNew, Share::None, kPrivateFileMode);
        try {
            if (copy.is_open())
                CopyContents(source, status, copy, moving_ || existing == Existing::Replace);
            else
                std::ignore = platform::SetTimes(part.native(), status.modified);
            Check(platform::Rename(part.native(), target.native(), existing), target);
        } catch (...) {
            std::ignore = platform::RemoveFile(part.native());
            throw;
        }
    }

    void CopyContents(const xstring& source, const FileStatus& status, xfile& copy, bool synced)
    {
        xfile original(source, Access::Read, Disposition::OpenExisting, Share::Read, 0, Links::NoFollow);
        std::uint64_t copied = 0;
        while (const std::size_t count = original.read_some(block_.data(), block_.size())) {
            copy.write(block_.data(), count);
            Report(source, Position(copied += count, status.size));
        }
        CopyAttributes(copy.descriptor(), original.descriptor(), status);
        if (synced)
            copy.flush();
        copy.close();
    }

    static void DeleteCopied(const xstring& source, const FileStatus& copied, const xstring& target)
    {
        SyncParentDir(target);
        const FileStatus now = GetFileStatus(source);
        if (now.id != copied.id || now.size != copied.size || now.modified != copied.modified)
            throw velkarn_error("BROWSER.ERR_CHANGED_WHILE_MOVED");
        xfile::delete_file(source);
    }

    const bool moving_;
    ProgressReporter progress_;
    zad::ReplaceCallbackClass replace_;
    ErrorHandler errors_;
    int overall_ = 0;
    Bytes block_ = Bytes(kBlockSize);
};

} // namespace

bool CopyPaths(const std::vector<xstring>& paths, const xstring& folder)
{
    return FileTransfer(false).Run(PathsFromElsewhere(paths, folder), folder);
}

bool MovePaths(const std::vector<xstring>& paths, const xstring& folder)
{
    return FileTransfer(true).Run(PathsFromElsewhere(paths, folder), folder);
}

} // namespace velkarn::browser
