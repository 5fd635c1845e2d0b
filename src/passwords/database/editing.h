#pragma once

#include "keys/yubikey/personalization_log.h"
#include "passwords/database/records.h"

/// The changes that a user can make, each of which leaves the database fit to be saved.
namespace velkarn::passwords {

/// What the editors set.
struct ItemProperties {
    xstring name;
    ItemFlags flags = kAllRights; ///< The rights, ITEM_MASTER and ITEM_INSECURE.
    std::vector<KEY_ELEMENT> elements;

    bool operator==(const ItemProperties&) const = default;
};

ItemProperties GetItemProperties(const KeyDatabase& database, KEY_ELEMENT id);
/// Releases the item's former elements and binds the new ones.
void SetItemProperties(KeyDatabase& database, KEY_ELEMENT id, ItemProperties properties);
/// Its elements become items of their own again.
void DeleteItem(KeyDatabase& database, KEY_ELEMENT id);

/// `stored` with the items as `current` has them, at the same indexes, and with every item whose bonds they
/// change, so that owners and elements agree; nothing else of `current`.
KeyDatabase WithItems(KeyDatabase stored, const KeyDatabase& current, std::span<const KEY_ELEMENT> items);

/// By another live item of the folder; `name` is in its normal form.
bool IsNameTaken(const KeyDatabase& database, FolderType folder, const xstring& name,
                 std::optional<KEY_ELEMENT> except = {});
/// The items of a folder that may be elements of `owner`, which is nothing for a complex key that is new.
std::vector<KEY_ELEMENT> ListCandidates(const KeyDatabase& database, FolderType folder,
                                        std::optional<KEY_ELEMENT> owner);
/// Those that have a row, sorted by name.
std::vector<KEY_ELEMENT> ListItems(const KeyDatabase& database, FolderType folder);

/// Adds each as "NAME #0", "NAME #1" and so on, passing over numbers that are taken.
void ImportYubikeys(KeyDatabase& database, const xstring& log_name,
                    const std::vector<yubikey::LOGRECORD>& records);

/// "CMD" with a minus for each right that is missing, after a "*" for an insecure item; "≡" for a master.
xstring GetItemTypeText(ItemFlags flags);

} // namespace velkarn::passwords
