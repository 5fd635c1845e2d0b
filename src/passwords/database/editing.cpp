#include "passwords/database/editing.h"

#include "base/format.h"

#include <algorithm>
#include <set>

namespace velkarn::passwords {
namespace {

constexpr ItemFlags kEditedFlags = 0x0FFF;

void ReleaseElements(KeyDatabase& database, KEY_ELEMENT owner)
{
    for (const KEY_ELEMENT& id : database.item(owner).elements) {
        database.item(id).flags &= ~ITEM_BOUND;
        database.item(id).owner.reset();
    }
}

} // namespace

ItemProperties GetItemProperties(const KeyDatabase& database, KEY_ELEMENT id)
{
    const KeyItem& item = database.item(id);
    return {item.description, static_cast<ItemFlags>(item.flags & kEditedFlags), item.elements};
}

void SetItemProperties(KeyDatabase& database, KEY_ELEMENT id, ItemProperties properties)
{
    ReleaseElements(database, id);
    std::ranges::sort(properties.elements);
    for (const KEY_ELEMENT& element : properties.elements) {
        database.item(element).flags |= ITEM_BOUND;
        database.item(element).owner = id;
    }
    KeyItem& item = database.item(id);
    item.description = properties.name.trim_and_collapse();
    item.flags = (item.flags & ~kEditedFlags) | (properties.flags & kEditedFlags);
    item.elements = std::move(properties.elements);
}

void DeleteItem(KeyDatabase& database, KEY_ELEMENT id)
{
    ReleaseElements(database, id);
    database.item(id).flags |= ITEM_DELETED;
}

KeyDatabase WithItems(KeyDatabase stored, const KeyDatabase& current, std::span<const KEY_ELEMENT> items)
{
    std::set<KEY_ELEMENT> pending(items.begin(), items.end()), copied;
    const auto add_bonds = [&](const KeyItem& item) {
        pending.insert(item.elements.begin(), item.elements.end());
        if (item.owner)
            pending.insert(*item.owner);
    };
    while (!pending.empty()) {
        const KEY_ELEMENT id = pending.extract(pending.begin()).value();
        if (!copied.insert(id).second)
            continue;
        // Each is copied once, so what it has here is still what it had before.
        if (id.index < stored.count(id.folder))
            add_bonds(stored.item(id));
        CopyItem(current, stored, id);
        add_bonds(current.item(id));
    }
    return stored;
}

bool IsNameTaken(const KeyDatabase& database, FolderType folder, const xstring& name,
                 std::optional<KEY_ELEMENT> except)
{
    return std::ranges::any_of(database.items(folder), [&](KEY_ELEMENT id) {
        return id != except && database.item(id).live() && database.item(id).description == name;
    });
}

std::vector<KEY_ELEMENT> ListCandidates(const KeyDatabase& database, FolderType folder,
                                        std::optional<KEY_ELEMENT> owner)
{
    std::vector<KEY_ELEMENT> ids = database.items(folder);
    std::erase_if(ids, [&](KEY_ELEMENT id) {
        const KeyItem& item = database.item(id);
        const bool own = owner && std::ranges::count(database.item(*owner).elements, id) != 0;
        return item.has(ITEM_DELETED | ITEM_INSECURE | ITEM_MASTER) || (item.has(ITEM_BOUND) && !own);
    });
    return ids;
}

std::vector<KEY_ELEMENT> ListItems(const KeyDatabase& database, FolderType folder)
{
    std::vector<KEY_ELEMENT> ids = database.items(folder);
    std::erase_if(ids, [&](KEY_ELEMENT id) { return !database.item(id).listed(); });
    std::ranges::stable_sort(ids, [&](KEY_ELEMENT a, KEY_ELEMENT b) {
        return database.item(a).description < database.item(b).description;
    });
    return ids;
}

void ImportYubikeys(KeyDatabase& database, const xstring& log_name,
                    const std::vector<yubikey::LOGRECORD>& records)
{
    int number = 0;
    for (const yubikey::LOGRECORD& record : records) {
        xstring name;
        do
            name = Format(u"%s #%i", log_name, number++).trim_and_collapse();
        while (IsNameTaken(database, FOLDER_YUBIKEYS, name));
        SetItemProperties(database, database.append(FOLDER_YUBIKEYS), {name});
        database.yubikeys.back().secret = record.secret;
    }
}

xstring GetItemTypeText(ItemFlags flags)
{
    if (flags & ITEM_MASTER)
        return u"  \u2261";
    const auto right = [&](ItemFlags bit, char16_t letter) { return flags & bit ? letter : u'\u2212'; };
    return xstring(flags & ITEM_INSECURE ? u"*" : u"") + right(ITEM_CAN_CREATE, u'C') +
           right(ITEM_CAN_MODIFY, u'M') + right(ITEM_CAN_DECRYPT, u'D');
}

} // namespace velkarn::passwords
