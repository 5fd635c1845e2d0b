#include "passwords/database/database_file.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/replacement_file.h"
#include "base/temp_files.h"
#include "components/loader.h"
#include "passwords/database/editing.h"
#include "passwords/database/export.h"
#include "passwords/database/storage_format.h"
#include "suite/recognition.h"
#include "suite/storage_access.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <ctime>

namespace velkarn::passwords {
namespace {

/// A storage that lacks any of these capabilities cannot be changed.
constexpr std::uint32_t kFullRights = 0xB;

ComponentPtr OpenHandler(const xstring& path, OpenMode mode, const KeyCallback& key_callback)
{
    const std::optional<StorageIds> ids = ReadStorageIds(path);
    if (!ids)
        throw velkarn_error("ERR.NOT_CONTAINER", path);
    if (ids->agent != kKeyDatabaseContent)
        throw velkarn_error("CELLARIN.ERR_INVALID_DATABASE", path);
    ComponentPtr handler = CreateComponent(ids->handler);
    if (!handler || !handler->GetInterface<IEncryptedStorage>())
        throw velkarn_error("ERR.NO_STORAGE_COMPONENT");
    handler->As<IEncryptedStorage>().Open(path, mode, key_callback);
    return handler;
}

void CopyInto(ReplacementFile& copy, const xstring& source)
{
    constexpr std::size_t kBlockSize = 0x10000;
    xfile file(source, Access::Read, Disposition::OpenExisting, Share::ReadWrite);
    Bytes block(kBlockSize);
    while (const std::size_t count = file.read_some(block.data(), block.size()))
        copy.file().write(block.data(), count);
}

} // namespace

DatabaseLocation GetDatabasePath()
{
    const DatabaseLocation location = LocateKeyDatabase();
    const xstring folder = ParentDir(location.path);
    DirCreate(ParentDir(folder));
    DirCreate(folder, kPrivateFolderMode);
    return location;
}

xstring GetDatabaseBackupPath(const xstring& database, const xstring& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[sizeof "yyyy-MM-dd"] = "";
    std::strftime(date, sizeof date, "%F", localtime_r(&now, &local));
    return JoinPath(folder, Format(u"%s %s.%s", GetFileBaseName(database), date, GetFileExt(database)));
}

DatabaseFile::DatabaseFile(DatabaseLocation location, KeyCallback ask_key, KeyCallback ask_user)
    : location_(std::move(location)), ask_key_(std::move(ask_key)),
      ask_user_(ask_user ? std::move(ask_user) : ask_key_)
{}

KeyCallback DatabaseFile::Remembering(bool may_ask)
{
    return [this, may_ask](KeyRequest& request) {
        if (!key_.key.empty() && request.block.stored_block == key_.stored_block) {
            request.block = key_;
            request.identifier = IndexedKeyIdent(key_.kind);
            return;
        }
        if (!may_ask)
            throw velkarn_error("ERR.WRONG_PASSWORD_KEY");
        ask_key_(request);
        const std::uint8_t answer = KeyIdentCode(request.identifier);
        if (answer != key_answer::kCancelled && !(answer & key_answer::kFailed)) {
            key_ = request.block;
            key_.kind = answer;
            key_.cached_passwords.clear();
        }
    };
}

void DatabaseFile::Create()
{
    const std::scoped_lock lock(file_mutex_);
    handler_ = CreateComponent(class_id::kFormat8Handler);
    if (!handler_)
        throw app_error(u"Unable to instantiate secure storage handler.");

    // A file without its root block is no database, so it gets its name only when it has one.
    const xstring draft = GetFileDir(location_.path) +
                          xstring::from_native(MakeOwnTemporaryName(TemporaryContents::Ciphertext));
    try {
        storage().Create(draft, GetDefaultAlgorithms(), kKeyDatabaseContent, Remembering());
        SaveKeyDatabase({}, *storage().GetRootObject());
        storage().Close();
        xfile::move_file(location_.path, draft);
    } catch (const generic_error&) {
        storage().Rollback();
        DeleteTree(draft);
        throw;
    }
    SyncParentDir(location_.path);
    Open();
    modified_ = true;
}

void DatabaseFile::OpenStorage(bool may_ask)
{
    handler_.reset();
    handler_ = OpenHandler(location_.path, location_.shared ? OpenMode::ReadOnly : OpenMode::ReadWrite,
                           Remembering(may_ask));
}

void DatabaseFile::HoldFile(bool may_ask)
{
    try {
        OpenStorage(may_ask);
    } catch (const generic_error&) {
        // The next save opens it, or says why it cannot.
    }
}

void DatabaseFile::Open()
{
    const std::scoped_lock lock(file_mutex_);
    OpenStorage();
    limited_rights_ = (storage().GetCapabilities() & kFullRights) != kFullRights;
    Publish(LoadKeyDatabase(*storage().GetRootObject()));
    stored_ = snapshot();
    modified_ = items_deleted_ = false;
}

void DatabaseFile::Restore(const xstring& source)
{
    const std::scoped_lock lock(file_mutex_);
    const KeyBlockRecord old_key = key_;
    KeyDatabase keys;
    try {
        // The key is asked for on the source, whose name the user knows; it is the copy that must load.
        OpenHandler(source, OpenMode::ReadOnly, Remembering());
        ReplacementFile restored(location_.path, kPrivateFileMode);
        CopyInto(restored, source);
        const ComponentPtr trial = OpenHandler(restored.temporary_path(), OpenMode::ReadOnly, Remembering());
        keys = LoadKeyDatabase(*trial->As<IEncryptedStorage>().GetRootObject());

        if (FileExists(location_.path)) {
            const xstring real = RealPath(location_.path);
            Backup(UniqueFileName(GetFileDir(real) + GetFileBaseName(real) + u".BAK"));
        }
        restored.commit();
    } catch (const generic_error&) {
        key_ = old_key;
        throw;
    }
    // Nothing may fail from here on, or the old keys could be saved over the new file.
    Publish(std::move(keys));
    stored_ = snapshot();
    modified_ = items_deleted_ = false;
    HoldFile();
}

std::shared_ptr<const KeyDatabase> DatabaseFile::snapshot() const
{
    const std::scoped_lock lock(snapshot_mutex_);
    return snapshot_;
}

void DatabaseFile::Publish(KeyDatabase database)
{
    auto next = std::make_shared<const KeyDatabase>(std::move(database));
    const std::scoped_lock lock(snapshot_mutex_);
    snapshot_ = std::move(next);
}

void DatabaseFile::Change(const std::function<void(KeyDatabase&)>& change)
{
    KeyDatabase changed = *snapshot();
    change(changed);
    Publish(std::move(changed));
    modified_ = true;
}

void DatabaseFile::Delete(KEY_ELEMENT id)
{
    Change([&](KeyDatabase& database) { DeleteItem(database, id); });
    items_deleted_ = true;
}

void DatabaseFile::Save()
{
    const std::scoped_lock lock(file_mutex_);
    const std::shared_ptr<const KeyDatabase> current = snapshot();
    Write(*current, true);
    stored_ = current;
    modified_ = items_deleted_ = false;
}

void DatabaseFile::Keep(const KeyDatabase& current, std::span<const KEY_ELEMENT> items)
{
    const std::scoped_lock lock(file_mutex_);
    if (std::ranges::all_of(items, [&](KEY_ELEMENT id) { return SameKeyItem(*stored_, current, id); }))
        return;
    // The window may have changed or replaced them while the key was made; it is the memory that the file
    // must follow.
    const std::shared_ptr<const KeyDatabase> now = snapshot();
    if (!std::ranges::all_of(items, [&](KEY_ELEMENT id) { return SameKeyItem(current, *now, id); }))
        throw velkarn_error("CELLARIN.ERR_KEY_CHANGED");
    auto kept = std::make_shared<const KeyDatabase>(WithItems(*stored_, *now, items));
    Write(*kept, false);
    // The other changes still ask to be saved, or not, as they did: after Discard, nothing does.
    stored_ = std::move(kept);
}

void DatabaseFile::Write(const KeyDatabase& database, bool may_ask)
{
    if (!handler_ || !storage().GetRootObject())
        OpenStorage(may_ask);
    try {
        SaveKeyDatabase(database, *storage().GetRootObject());
        storage().Close();
    } catch (const generic_error&) {
        storage().Rollback();
        throw;
    }
    HoldFile(may_ask);
}

void DatabaseFile::Backup(const xstring& target) const
{
    const std::scoped_lock lock(file_mutex_);
    ReplacementFile copy(target, kPrivateFileMode);
    CopyInto(copy, location_.path);
    copy.commit();
}

void DatabaseFile::Export(const xstring& folder) const
{
    const std::scoped_lock lock(file_mutex_);
    OpenHandler(location_.path, OpenMode::ReadOnly, ask_user_);
    ExportKeyDatabase(*snapshot(), folder);
}

} // namespace velkarn::passwords
