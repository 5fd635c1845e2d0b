#pragma once

#include "base/replacement_file.h"
#include "components/storage_modes.h"
#include "engines/storage/segment_writer.h"

namespace velkarn::storage {

/// An open format-8 file with its key and its lock: all that containers, backups and object trees share.
/// It takes one commit, which may be tried again after a failure while CanCommitAgain says so. Without one,
/// destruction leaves the disk as it was found.
class StorageFile {
public:
    /// A new file, which has no name before its commit.
    StorageFile(const xstring& path, const Guid& agent_class, Keyring keys, IfExists if_exists,
                unsigned mode);
    /// The same with a key that may still be in the making. Whatever needs it waits for it.
    StorageFile(const xstring& path, const Guid& agent_class, std::unique_ptr<PendingKeyring> keys,
                IfExists if_exists, unsigned mode);
    /// An existing file. Until Unlock, only its layout and its comment are known.
    StorageFile(const xstring& path, OpenMode mode);
    ~StorageFile() { Release(); }

    /// Asks for the key, checks every tag and hands over the directories in order.
    AgentData Unlock(const KeyCallback& key_callback, const std::function<void(ByteView)>& on_directory);
    /// An empty file with the same key, which takes this one's place at its commit.
    std::unique_ptr<StorageFile> CreateSuccessor() const;

    const xstring& path() const { return path_; }
    /// Known before the key.
    const Guid& agent_class() const { return layout_.agent_class; }
    const Layout& layout() const
    {
        SettleKey();
        return layout_;
    }
    xstring ReadComment() const { return reader_ ? reader_->ReadComment() : xstring(); }
    const Keyring& keys() const
    {
        SettleKey();
        return *keys_;
    }
    /// Whether SettleKey would not wait.
    bool key_ready() const { return !pending_keys_ || pending_keys_->ready(); }
    /// Waits for the key of a new file, and throws, each time, when there is none. Only on the thread that
    /// created the file.
    void SettleKey() const;
    bool is_new() const { return layout_.segments.empty(); }
    bool writable() const { return writable_; }
    /// This file, or the one that it is going to replace.
    bool Is(const platform::FileId& id) const { return id == id_ || id == replaced_id_; }

    /// From any thread. False when the file ends too early.
    bool ReadAt(std::uint64_t offset, MutableBytes buffer) const;
    /// Throws when the file is read-only.
    void RequireWritable() const;
    SegmentWriter& writer();
    /// Past the last byte that counts or is about to.
    std::uint64_t size() const { return writer_ && writer_->started() ? writer_->position() : layout_.end(); }

    using SiblingCheck = std::function<void(const xstring& path, const ReadBackArea* read_back)>;

    void Commit(const AgentData* agent_data, ByteView directory);
    /// After Commit threw: it may be called again, with the same data area.
    bool CanCommitAgain() const
    {
        return !committed_ && !released_ && !sibling_written_ && !key_failure_ &&
               (!writer_ || writer_->CanCommitAgain());
    }
    /// Has Commit show the finished sibling to `check`, which throws to keep the old file. False when this
    /// file replaces none.
    bool CheckBeforeReplacing(SiblingCheck check);
    /// After Commit: its data area as the writer read it back, if it could.
    std::optional<ReadBackArea> TakeReadBack();
    /// Undoes what was not committed and frees the lock, though readers may still hold the object.
    void Release() noexcept;

private:
    StorageFile(const StorageFile& predecessor, unsigned mode);

    void OpenAndLock(OpenMode mode);
    void LockReplacedFile();
    void CreateSibling(unsigned mode);
    void CreateNew(IfExists if_exists, unsigned mode);

    xstring path_;
    OpenMode mode_ = OpenMode::Update;
    platform::Descriptor descriptor_;
    /// A new file too is written under a name of ours, and takes its own at its first commit.
    std::optional<ReplacementFile> sibling_;
    SiblingCheck check_sibling_;
    platform::Descriptor replaced_;
    int file_ = -1; ///< That of `descriptor_` or of `sibling_`.
    platform::FileId id_;
    std::optional<platform::FileId> replaced_id_;

    std::optional<LayoutReader> reader_;
    // A new file's key block and key are settled once, by the first that needs them.
    mutable Layout layout_;
    mutable std::optional<Keyring> keys_;
    mutable std::unique_ptr<PendingKeyring> pending_keys_;
    mutable std::exception_ptr key_failure_;
    std::optional<SegmentWriter> writer_;
    std::optional<ReadBackArea> read_back_; ///< Of a new file, whose writer is gone once it has its name.
    bool replaces_ = false;                 ///< The sibling takes the place of a file that has this name.
    bool reads_back_ = true;                ///< Not in a copy that compaction makes, which nothing verifies.
    bool writable_ = true;
    bool committed_ = false;
    bool sibling_written_ = false;
    bool released_ = false;
};

} // namespace velkarn::storage
