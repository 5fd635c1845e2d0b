#pragma once

#include "components/key_request.h"
#include "components/storage_modes.h"
#include "components/storage_properties.h"

// The tree of objects in which the key database and the YubiKey list keep their records.
namespace velkarn {

/// Belongs to the storage; the pointer is valid until the close. A change to a read-only storage throws.
class IStorageObject {
public:
    virtual ~IStorageObject() = default;

    virtual Guid GetId() const = 0;
    virtual SecretBytes ReadAttributes() const = 0;
    virtual void WriteAttributes(ByteView attributes) = 0;

    /// In the order of their creation.
    virtual std::vector<Guid> ListChildren() const = 0;
    virtual IStorageObject& CreateChild() = 0;
    /// Null when there is no such child.
    virtual IStorageObject* OpenChild(const Guid& id) = 0;
    /// With all that lies below it. Throws when there is no such child.
    virtual void DeleteChild(const Guid& id) = 0;
};

/// Offered by the handler component. The file stays valid, and may be copied, while it is open. Destroying
/// the component rolls back. Once closed, it can open or create again.
class IEncryptedStorage {
public:
    virtual ~IEncryptedStorage() = default;

    /// storage_attribute bits: what the handler can do, less what the open mode and the key's rights forbid.
    virtual std::uint32_t GetCapabilities() const = 0;

    /// Commits a valid empty file and leaves it open. An empty key callback asks through the key manager.
    virtual void Create(const xstring& path, const Algorithms& algorithms, const Guid& content_kind,
                        const KeyCallback& key_callback, IfExists if_exists = IfExists::Fail) = 0;
    virtual void Open(const xstring& path, OpenMode mode, const KeyCallback& key_callback) = 0;
    /// Null when nothing is open.
    virtual IStorageObject* GetRootObject() = 0;

    /// If anything has changed, rewrites the whole file in one atomic step, so that nothing deleted lingers.
    /// When it throws, the file is whole and the storage is still open.
    virtual void Close() = 0;
    /// Closes and drops the changes. Does nothing when nothing is open.
    virtual void Rollback() noexcept = 0;
};

} // namespace velkarn
