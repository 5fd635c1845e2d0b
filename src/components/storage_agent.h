#pragma once

#include "components/key_request.h"
#include "components/storage_items.h"
#include "components/storage_modes.h"
#include "components/storage_properties.h"

namespace velkarn {

enum class ModeWord : std::uint32_t {
    Normal = 0,
    ListDeleted = 0x10000,
    ReadDeleted = 0x30000, ///< Lists them, and lets them be read and extracted.
};

/// The number of a special folder (dori::TARGETS). 0 is a container's root, and in a backup the folder that
/// stands for all targets and lists nothing itself.
using TargetNumber = std::uint32_t;

/// A container or a backup, by the component's class. One thread uses it at a time. Nothing counts until
/// Close or Compress; destroying the component discards. Once closed, it can open or create again.
class IStorageAgent {
public:
    virtual ~IStorageAgent() = default;

    /// Asks for the key before it touches the disk. An empty key callback asks through the key manager.
    virtual void Create(const xstring& path, const Algorithms& algorithms, const Guid& handler_class,
                        const KeyCallback& key_callback, IfExists if_exists = IfExists::Fail) = 0;
    virtual void Open(const xstring& path, OpenMode mode, const KeyCallback& key_callback) = 0;
    virtual bool IsOpen() const = 0;

    /// Commits, syncs and closes. When it throws, the file is as it was before. The storage then stays open
    /// with all its changes if another Close can still store them (IsOpen says so), as after a full disk,
    /// and is closed otherwise.
    virtual void Close() = 0;
    /// Close, then VerifyStorageFile. A file that is to replace another does so only once it has passed.
    virtual void CloseVerified(const ProgressCallback& progress) = 0;
    /// Commits like Close, and then rewrites the file without what is deleted or replaced. Once the commit
    /// has passed, the storage is closed even when the rewriting fails.
    virtual void Compress() = 0;
    /// Drops the changes, and a file that was never committed. Does nothing when nothing is open.
    virtual void Discard() noexcept = 0;

    /// Lives as long as the component.
    virtual const IStorageProperties& GetProperties() const = 0;
    /// Returns the previous word.
    virtual ModeWord SetModeWord(ModeWord word) = 0;

    /// In ascending order. A container has target 0 alone; a backup lists those that hold anything.
    virtual std::vector<TargetNumber> GetTargets() const = 0;
    /// A backup gains the target if it lacks it.
    virtual IEncryptedDirectory& GetRoot(TargetNumber target = 0) = 0;
    /// Like RunAddListed on target 0, but stores the folders without anything that they hold.
    virtual AddReport AddBareFolders(const std::vector<ListedSource>& folders,
                                     const TransferCallbacks& callbacks) = 0;

    /// Stored in the clear; IStorageProperties::GetComment reads it.
    virtual void SetComment(const xstring& comment) = 0;
    /// Stored encrypted.
    virtual xstring GetDescription() const = 0;
    virtual void SetDescription(const xstring& description) = 0;
    /// The script of an encrypted fileset; empty for any other file.
    virtual SecretBytes ReadDefinition() const = 0;
    virtual void WriteDefinition(ByteView definition) = 0;
};

/// Sets a mode word for as long as it lives.
class ScopedModeWord {
public:
    ScopedModeWord(IStorageAgent& storage, ModeWord word)
        : storage_(storage), previous_(storage.SetModeWord(word))
    {}
    ~ScopedModeWord() { storage_.SetModeWord(previous_); }
    ScopedModeWord(const ScopedModeWord&) = delete;
    ScopedModeWord& operator=(const ScopedModeWord&) = delete;

private:
    IStorageAgent& storage_;
    ModeWord previous_;
};

} // namespace velkarn
