#include "engines/storage/storage_file.h"

#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "engines/storage/leftovers.h"
#include "platform/share_lock.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"

namespace velkarn::storage {
namespace {

using platform::Access;
using platform::Share;

// Readers need not keep a writer out: it only appends, or puts a new file in this one's place.
const platform::OpenOptions kReading{.access = Access::Read, .share = Share::ReadWrite};
const platform::OpenOptions kWriting{.access = Access::ReadWrite, .share = Share::Read};

bool IsWriteProtected(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

[[noreturn]] void ThrowInUse(const xstring& path)
{
    throw win_error(ErrorCode::SharingViolation, path);
}

} // namespace

StorageFile::StorageFile(const xstring& path, const Guid& agent_class, Keyring keys, IfExists if_exists,
                         unsigned mode)
    : path_(NormalPath(path)), layout_{agent_class, keys.parameters(), {}}, keys_(std::move(keys))
{
    CreateNew(if_exists, mode);
}

StorageFile::StorageFile(const xstring& path, const Guid& agent_class, std::unique_ptr<PendingKeyring> keys,
                         IfExists if_exists, unsigned mode)
    : path_(NormalPath(path)), layout_{agent_class, {keys->algorithms(), {}, {}}, {}},
      pending_keys_(std::move(keys))
{
    try {
        CreateNew(if_exists, mode);
    } catch (...) {
        // A key that fails counts first, as when it was made before the file.
        SettleKey();
        throw;
    }
}

void StorageFile::CreateNew(IfExists if_exists, unsigned mode)
{
    ClearLeftoversIn(GetFileDir(path_));
    if (if_exists == IfExists::Replace) {
        replaces_ = true;
        LockReplacedFile();
    } else if (const auto taken = platform::Stat(path_.native()); taken.error() != ENOENT) {
        ThrowErrno(taken ? EEXIST : taken.error(), path_);
    }
    // Until its first commit is whole, the new file lies under a name of ours, which a run after a crash
    // recognises and removes, and then it takes its own name without replacing anything that has it
    // meanwhile.
    CreateSibling(mode);
}

StorageFile::StorageFile(const xstring& path, OpenMode mode) : path_(NormalPath(path)), mode_(mode)
{
    OpenAndLock(mode);
    layout_ = reader_.emplace(file_, path_).layout();
    if (writable_)
        ClearLeftoversIn(GetFileDir(path_));
}

StorageFile::StorageFile(const StorageFile& predecessor, unsigned mode)
    : path_(predecessor.path_), layout_{predecessor.layout().agent_class, predecessor.layout_.parameters, {}},
      keys_(predecessor.keys_), replaces_(true), reads_back_(false)
{
    CreateSibling(mode);
}

AgentData StorageFile::Unlock(const KeyCallback& key_callback,
                              const std::function<void(ByteView)>& on_directory)
{
    keys_ = Keyring::Match(layout_.parameters, key_callback, path_);
    if (writable_ && !keys_->permits(key_rights::kModify)) {
        if (mode_ == OpenMode::Update)
            throw velkarn_error("ERR.KEY_RIGHTS");
        writable_ = false;
    }
    return reader_->ReadContents(*keys_, on_directory);
}

void StorageFile::SettleKey() const
{
    if (key_failure_)
        std::rethrow_exception(key_failure_);
    if (!pending_keys_)
        return;
    try {
        keys_ = pending_keys_->Take();
        layout_.parameters = keys_->parameters();
    } catch (...) {
        key_failure_ = std::current_exception();
    }
    pending_keys_.reset();
    if (key_failure_)
        std::rethrow_exception(key_failure_);
}

std::unique_ptr<StorageFile> StorageFile::CreateSuccessor() const
{
    RequireWritable();
    return std::unique_ptr<StorageFile>(new StorageFile(*this, Check(platform::Stat(file_), path_).mode));
}

bool StorageFile::ReadAt(std::uint64_t offset, MutableBytes buffer) const
{
    return Check(platform::ReadAt(file_, buffer.data(), buffer.size(), offset), path_) == buffer.size();
}

void StorageFile::RequireWritable() const
{
    if (!writable_)
        throw velkarn_error("STORAGE.ERR_READ_ONLY", path_);
}

SegmentWriter& StorageFile::writer()
{
    RequireWritable();
    // The head's size depends on the key block.
    SettleKey();
    // Only a close that verifies uses what is read back, and callers verify as the setting says.
    return writer_ ? *writer_
                   : writer_.emplace(file_, path_, layout_,
                                     reads_back_ && GetBooleanOption(BooleanOption::VerifyAfterEncryption));
}

bool StorageFile::CheckBeforeReplacing(SiblingCheck check)
{
    if (!replaces_)
        return false;
    check_sibling_ = std::move(check);
    return true;
}

void StorageFile::Commit(const AgentData* agent_data, ByteView directory)
{
    // A file that lost its name meanwhile would take the commit, and its sources would then be shredded.
    if (!sibling_ && GetFileStatus(path_, Links::Follow).id != id_)
        throw velkarn_error("STORAGE.ERR_FILE_REPLACED", path_);
    writer().Commit(keys(), agent_data, directory);
    if (sibling_) {
        // The sibling may have its new name even when this throws, so it must stay whole. What was read back
        // serves the check before replacing, or else the verification after the close.
        read_back_ = writer_->TakeReadBack(id_);
        sibling_written_ = true;
        writer_.reset();
        if (check_sibling_)
            check_sibling_(sibling_->temporary_path(), read_back_ ? &*read_back_ : nullptr);
        if (replaces_) {
            sibling_->commit();
        } else {
            // Whoever took the name meanwhile keeps it.
            if (FindFileStatus(path_, Links::NoFollow))
                throw velkarn_error("STORAGE.ERR_FILE_REPLACED", path_);
            sibling_->commit_new();
        }
    }
    committed_ = true;
}

std::optional<ReadBackArea> StorageFile::TakeReadBack()
{
    if (!committed_)
        return std::nullopt;
    return writer_ ? writer_->TakeReadBack(id_) : std::exchange(read_back_, std::nullopt);
}

void StorageFile::Release() noexcept
{
    if (std::exchange(released_, true))
        return;
    if (!committed_ && writer_)
        writer_->Abandon();
    platform::UnlockShare(file_);
    if (replaced_)
        platform::UnlockShare(replaced_.get());
}

void StorageFile::OpenAndLock(OpenMode mode)
{
    writable_ = mode != OpenMode::ReadOnly;
    auto opened = platform::OpenFile(path_.native(), writable_ ? kWriting : kReading);
    if (mode == OpenMode::ReadWrite && IsWriteProtected(opened.error())) {
        writable_ = false;
        opened = platform::OpenFile(path_.native(), kReading);
    }
    descriptor_ = Check(std::move(opened), path_);
    file_ = descriptor_.get();
    id_ = Check(platform::Stat(file_), path_).id;
    // The writer before us may have renamed a new file into place between our open and our lock.
    if (writable_ && GetFileStatus(path_, Links::Follow).id != id_)
        ThrowInUse(path_);
}

void StorageFile::LockReplacedFile()
{
    if (const auto status = FindFileStatus(path_, Links::Follow))
        replaced_id_ = status->id;
    auto opened = platform::OpenFile(path_.native(), kWriting);
    if (opened)
        replaced_ = *std::move(opened);
    else if (opened.error() == platform::kShareConflict)
        ThrowInUse(path_);
}

void StorageFile::CreateSibling(unsigned mode)
{
    file_ = sibling_.emplace(path_, mode, TemporaryContents::Ciphertext).file().descriptor();
    id_ = Check(platform::Stat(file_), path_).id;
}

} // namespace velkarn::storage
