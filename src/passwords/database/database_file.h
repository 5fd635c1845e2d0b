#pragma once

#include "components/component.h"
#include "components/encrypted_storage.h"
#include "keys/server/database_location.h"
#include "passwords/database/records.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>

namespace velkarn::passwords {

/// Creates the folder of a database that is the user's own.
DatabaseLocation GetDatabasePath();

/// "Passwords 2019-07-22.edb", with today's date, in the folder.
xstring GetDatabaseBackupPath(const xstring& database, const xstring& folder);

/// The open key database and its unsaved changes. Whatever fails, the file keeps every key that was saved.
/// Only `snapshot` and `Keep` may be called by several threads at once.
class DatabaseFile {
public:
    /// `ask_user` puts Export's question to the user even where `ask_key` answers from a preset; without it,
    /// `ask_key` answers both.
    DatabaseFile(DatabaseLocation location, KeyCallback ask_key, KeyCallback ask_user = {});

    const DatabaseLocation& location() const { return location_; }
    bool limited_rights() const { return limited_rights_; }
    bool modified() const { return modified_; }
    bool items_deleted() const { return items_deleted_; }

    /// Asks for a new key and stores an empty database.
    void Create();
    void Open();
    /// Makes a copy of `source` the database, once its key has been given and all of it has been read. A
    /// database that was there stays beside it as a ".BAK" file.
    void Restore(const xstring& source);

    /// The keys as they are now; later changes do not touch it.
    std::shared_ptr<const KeyDatabase> snapshot() const;
    /// All or nothing.
    void Change(const std::function<void(KeyDatabase&)>& change);
    void Delete(KEY_ELEMENT id);

    /// May be called again, also after a failure.
    void Save();
    /// Makes the file hold the items as `current` has them, before a new key made of them protects anything,
    /// and none of the other changes, which Discard may still drop. Does nothing when it holds them already.
    /// Never asks the user; throws when they cannot be stored, or when memory no longer holds them as
    /// `current` does.
    void Keep(const KeyDatabase& current, std::span<const KEY_ELEMENT> items);
    /// The changes made so far no longer ask to be saved.
    void Discard() { modified_ = items_deleted_ = false; }
    /// Copies the file, which lacks the unsaved changes; replaces the target.
    void Backup(const xstring& target) const;
    /// Asks the user for the key once more, so that nobody takes the secrets from an unattended desktop.
    void Export(const xstring& folder) const;

private:
    /// Answers from `key_` for the file that it belongs to; every commit closes the storage, and the user
    /// must not be asked at each.
    KeyCallback Remembering(bool may_ask = true);
    IEncryptedStorage& storage() const { return handler_->As<IEncryptedStorage>(); }
    void OpenStorage(bool may_ask = true);
    /// While the file is open, no other program of the suite overwrites or shreds it.
    void HoldFile(bool may_ask = true);
    void Publish(KeyDatabase database);
    void Write(const KeyDatabase& database, bool may_ask);

    const DatabaseLocation location_;
    const KeyCallback ask_key_;
    const KeyCallback ask_user_;
    KeyBlockRecord key_;
    ComponentPtr handler_;
    bool limited_rights_ = false;
    std::atomic<bool> modified_ = false;
    bool items_deleted_ = false;

    mutable std::mutex snapshot_mutex_;
    std::shared_ptr<const KeyDatabase> snapshot_ = std::make_shared<KeyDatabase>();
    /// Held by whatever reaches the file, for `Keep` comes from other threads.
    mutable std::recursive_mutex file_mutex_;
    /// What the file holds, at the indexes of the items in memory.
    std::shared_ptr<const KeyDatabase> stored_ = std::make_shared<KeyDatabase>();
};

} // namespace velkarn::passwords
