#pragma once

#include "engines/storage/catalog.h"
#include "engines/storage/storage_file.h"

namespace velkarn::storage {

/// An open container or backup: its file, its tree, and what is to go into the next commit.
class Archive {
public:
    /// Either a new file, or an existing one that has yet to be unlocked.
    explicit Archive(std::shared_ptr<StorageFile> file);
    ~Archive() { file_->Release(); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    void Unlock(const KeyCallback& key_callback);
    void Commit();
    /// After the commit: puts a copy that holds nothing deleted in the file's place.
    void Compact();

    StorageFile& file() const { return *file_; }
    std::shared_ptr<const StorageFile> shared_file() const { return file_; }
    Catalog& catalog() { return catalog_; }
    const Catalog& catalog() const { return catalog_; }
    bool is_backup() const { return file_->agent_class() == class_id::kBackupAgent; }
    std::shared_ptr<const CommitReceipt> receipt() const { return receipt_; }

    /// Adds the root if need be.
    Node& Root(TargetNumber target);
    /// Target 0 of a backup, which stands for all the others.
    bool IsAllTargets(const Node& node) const { return is_backup() && !node.parent && node.target == 0; }

    /// Throws unless the node, or the storage as a whole, may be changed.
    void RequireChangeable(const Node& node) const;
    void RequireReadable(const Node& node) const;

    struct Texts {
        xstring comment;
        xstring description;
        SecretBytes definition;
    };
    const Texts& texts() const { return texts_; }
    Texts& ChangeTexts();

    std::atomic<ModeWord> mode_word = ModeWord::Normal;

private:
    AgentData EncodeTexts() const;

    std::shared_ptr<StorageFile> file_;
    Catalog catalog_;
    Texts texts_;
    bool texts_changed_;
    std::shared_ptr<CommitReceipt> receipt_ = std::make_shared<CommitReceipt>();
};

} // namespace velkarn::storage
