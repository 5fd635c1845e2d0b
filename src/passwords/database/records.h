#pragma once

#include "base/guid.h"
#include "base/xstring.h"
#include "components/key_material.h"

#include <array>
#include <optional>
#include <vector>

/// The key database in memory. Items are only ever marked as deleted, so an index stays valid until the next
/// load.
namespace velkarn::passwords {

/// Stored in the file and in item references.
enum FolderType : std::uint16_t {
    FOLDER_CLIENTS = 0x050B,
    FOLDER_PASSWORDS = 0xB001,
    FOLDER_BINARY_KEYS = 0xB002,
    FOLDER_YUBIKEYS = 0xB004,
    FOLDER_COMPOSITES = 0xC000,
    FOLDER_GROUPS = 0xE000,
};

/// A folder's items refer only to those of earlier ones.
inline constexpr std::array kKeyFolders = {FOLDER_PASSWORDS, FOLDER_BINARY_KEYS, FOLDER_YUBIKEYS,
                                           FOLDER_COMPOSITES, FOLDER_GROUPS};

/// The folders that the elements of a composite or a group may come from; none for a simple key.
std::span<const FolderType> ElementFolders(FolderType owner);

using ItemFlags = std::uint16_t;
inline constexpr ItemFlags ITEM_CAN_CREATE = 0x1;
inline constexpr ItemFlags ITEM_CAN_MODIFY = 0x2;
inline constexpr ItemFlags ITEM_CAN_DECRYPT = 0x4;
inline constexpr ItemFlags ITEM_MASTER = 0x80;    ///< An alternative to every key that the server hands out.
inline constexpr ItemFlags ITEM_INSECURE = 0x800; ///< A password that may also be handed over as text.
inline constexpr ItemFlags ITEM_BOUND = 0x4000;   ///< An element of a composite or a group.
inline constexpr ItemFlags ITEM_DELETED = 0x8000;
inline constexpr ItemFlags kAllRights = ITEM_CAN_CREATE | ITEM_CAN_MODIFY | ITEM_CAN_DECRYPT;

/// Names an item.
struct KEY_ELEMENT {
    FolderType folder;
    std::uint32_t index;

    auto operator<=>(const KEY_ELEMENT&) const = default;
};

struct CLIENT_ACCESS_RECORD {
    std::uint32_t client_index;
    std::uint16_t access_flags;
};

struct KeyItem {
    ItemFlags flags = 0;
    xstring description;
    std::optional<KEY_ELEMENT> owner;
    std::vector<KEY_ELEMENT> elements; ///< Only composites and groups have any.
    std::vector<CLIENT_ACCESS_RECORD> client_access;

    /// Whether any of these flags is set.
    bool has(ItemFlags wanted) const { return (flags & wanted) != 0; }
    bool live() const { return !has(ITEM_DELETED); }
    bool listed() const { return !has(ITEM_DELETED | ITEM_BOUND); }
    std::uint8_t rights() const { return static_cast<std::uint8_t>(flags); }
};

struct PASSWORD_RECORD : KeyItem {
    xstring password;
};

struct BINARY_KEY_RECORD : KeyItem {
    std::uint64_t attribute = 0; ///< Not stored.
    Guid identifier;
    SecretBytes material;
};

struct YUBIKEY_RECORD : KeyItem {
    SecretBytes secret;
};

struct COMPOSITE_RECORD : KeyItem {};
struct KEY_GROUP_RECORD : KeyItem {};

// Clients, their access and the root's attributes are kept from load to save, and mean nothing to this
// program.

struct CLIENT_ALLOWED_IP {
    std::uint32_t first;
    std::uint32_t second;
};

struct CLIENT_RECORD {
    std::uint16_t flags = 0;
    SecretBytes certificate;
    std::vector<CLIENT_ALLOWED_IP> allowed_addresses;
};

struct EXTERNAL_SERVER {
    std::uint16_t first;
    std::uint16_t second;
    std::uint32_t third;
};

struct KeyDatabase {
    SecretBytes certificate;
    SecretBytes private_key;
    std::vector<EXTERNAL_SERVER> external_servers;
    std::vector<CLIENT_RECORD> clients;

    std::vector<PASSWORD_RECORD> passwords;
    std::vector<BINARY_KEY_RECORD> binary_keys;
    std::vector<YUBIKEY_RECORD> yubikeys;
    std::vector<COMPOSITE_RECORD> composites;
    std::vector<KEY_GROUP_RECORD> groups;

    // These throw "Unknown folder type" for anything but a folder of keys.
    std::uint32_t count(FolderType folder) const;
    const KeyItem& item(KEY_ELEMENT id) const;
    KeyItem& item(KEY_ELEMENT id);
    /// Deleted ones too, in index order.
    std::vector<KEY_ELEMENT> items(FolderType folder) const;
    /// Appends an item with nothing set.
    KEY_ELEMENT append(FolderType folder);
};

/// Whether the item is live in both and has the same secret, or the same elements, in both.
bool SameKeyItem(const KeyDatabase& first, const KeyDatabase& second, KEY_ELEMENT id);
/// Makes the item of `to` what it is in `from`. Where `to` lacks the index, the folder is filled up to it
/// with deleted items, which no file keeps.
void CopyItem(const KeyDatabase& from, KeyDatabase& to, KEY_ELEMENT id);

/// The token by which another program names the item. It holds for as long as the item's content does.
ItemReference GetItemReference(const KeyDatabase& database, KEY_ELEMENT id);
/// The live item that the reference names, if there is one.
std::optional<KEY_ELEMENT> ValidateItemReference(const KeyDatabase& database, const ItemReference& reference);

} // namespace velkarn::passwords
