#pragma once

#include "base/bytes.h"
#include "components/callbacks.h"
#include "components/transfer_reports.h"

#include <array>
#include <optional>
#include <span>

// The folders and files of an open container or backup. They belong to the storage, and a pointer stays
// valid until the close, also once its item has been deleted or replaced. Names compare exactly. A change
// to a read-only storage throws.
namespace velkarn {

class IEncryptedDirectory;

/// Bits of an item's attribute word. The low twelve are the permission bits.
namespace item_attribute {
inline constexpr std::uint64_t kPermissions = 07777;
inline constexpr std::uint64_t kFolder = 1ULL << 32;
inline constexpr std::uint64_t kLink = 1ULL << 33;
inline constexpr std::uint64_t kHasDescription = 1ULL << 45;
inline constexpr std::uint64_t kHasKeywords = 1ULL << 46;
inline constexpr std::uint64_t kHasThumbnails = 1ULL << 47;
/// A file stored so soon after its time that a later write may have kept that time.
inline constexpr std::uint64_t kTimeUnsettled = 1ULL << 48;
inline constexpr std::uint64_t kDeleted = 1ULL << 63;
} // namespace item_attribute

class IEncryptedItem {
public:
    virtual ~IEncryptedItem() = default;

    /// The folder that holds the item; null for a root.
    virtual IEncryptedDirectory* GetDirectory() const = 0;
    virtual xstring GetName() const = 0;
    /// Throws for a name that is taken, empty, "." or "..", or holds "/" or NUL.
    virtual void Rename(const xstring& name) = 0;
    /// The last modification; none for a root, which has no date of its own. The start of 1970 is a date like
    /// any other.
    virtual std::optional<platform::Timestamp> GetTime() const = 0;
    virtual std::uint64_t GetAttributes() const = 0;
    virtual xstring GetDescription() const = 0;
    virtual void SetDescription(const xstring& description) = 0;

    bool IsDeleted() const { return (GetAttributes() & item_attribute::kDeleted) != 0; }
};

/// Gives out no byte before the whole file's tag has been checked. Any one thread may use it, whatever the
/// storage does meanwhile; after the close it throws.
class IFileReader {
public:
    virtual ~IFileReader() = default;

    /// Fills the whole buffer with the next bytes, or throws.
    virtual void Read(std::span<std::uint8_t> buffer) = 0;
};

/// JPEG images of 64, 128 and 256 pixels.
using Thumbnails = std::array<SecretBytes, 3>;

/// A file or a symbolic link. GetSize and OpenReader may be called from any thread.
class IEncryptedFile : public IEncryptedItem {
public:
    /// 0 for a link.
    virtual std::uint64_t GetSize() const = 0;
    virtual std::unique_ptr<IFileReader> OpenReader() const = 0;
    /// Empty unless it is a link.
    virtual xstring GetLinkTarget() const = 0;

    /// Joined by ",".
    virtual xstring GetKeywords() const = 0;
    virtual void SetKeywords(const xstring& keywords) = 0;
    /// All empty when none are stored.
    virtual Thumbnails GetThumbnails() const = 0;
    virtual void SetThumbnails(const Thumbnails& thumbnails) = 0;
};

enum class IfMissing { Null, Create };
enum class Contents { MustBeEmpty, DeleteToo };

enum class Durability {
    Cached,
    Synced, ///< On disk when the call returns: for a caller that goes on to delete the storage.
};

class IEncryptedDirectory : public IEncryptedItem {
public:
    /// In the order of their names. Deleted ones follow when the mode word lists them.
    virtual std::vector<IEncryptedDirectory*> GetDirectories() const = 0;
    virtual std::vector<IEncryptedFile*> GetFiles() const = 0;
    /// `path` is a name, or several joined by "/". Creating throws where a file has one of the names.
    virtual IEncryptedDirectory* GetSubdirectory(const xstring& path, IfMissing if_missing) = 0;
    /// Null when there is none. A file that was replaced is a new object.
    virtual IEncryptedFile* FindFile(const xstring& name) const = 0;

    /// Under `new_name` when that is not empty. Throws, changing nothing, when the name is taken there or
    /// the destination lies inside the item.
    virtual void MoveItem(const xstring& name, IEncryptedDirectory& destination,
                          const xstring& new_name = {}) = 0;
    /// The item stays, flagged as deleted, until Compress.
    virtual void DeleteItem(const xstring& name, Contents contents = Contents::MustBeEmpty) = 0;

    /// Stores files, links and whole folders in this folder; paths are literal. Target 0 of a backup files
    /// each source under its own target and real parent folder. What was stored before a cancel or an abort
    /// stays in the open storage; after a write error none of this run's files does.
    virtual AddReport RunAdd(const std::vector<xstring>& paths, const TransferCallbacks& callbacks) = 0;
    /// The same for what a walk of the caller's listed, each object reached again as the walk saw it.
    virtual AddReport RunAddListed(const std::vector<ListedSource>& sources,
                                   const TransferCallbacks& callbacks) = 0;

    /// Writes items of this folder, or of folders below it, into `folder`, each at its path relative to this
    /// one. A missing `folder` is created.
    virtual ExtractReport RunExtract(const std::vector<const IEncryptedItem*>& items, const xstring& folder,
                                     const TransferCallbacks& callbacks) = 0;
    /// Writes all that this folder holds into `folder`. Target 0 of a backup stands for every target: its
    /// sources land in `folder` without the folders that led to them. With an empty `folder`, a backup's
    /// items go back to where they were taken from.
    virtual ExtractReport ExtractAll(const xstring& folder, const TransferCallbacks& callbacks,
                                     Durability durability = Durability::Cached) = 0;
};

} // namespace velkarn
