#include "passwords/database/records.h"

#include "base/byte_io.h"
#include "base/crc32.h"
#include "base/error.h"

#include <algorithm>

namespace velkarn::passwords {
namespace {

template <class Database, class Visitor>
decltype(auto) VisitFolder(Database& database, FolderType folder, Visitor visit)
{
    switch (folder) {
    case FOLDER_PASSWORDS: return visit(database.passwords);
    case FOLDER_BINARY_KEYS: return visit(database.binary_keys);
    case FOLDER_YUBIKEYS: return visit(database.yubikeys);
    case FOLDER_COMPOSITES: return visit(database.composites);
    case FOLDER_GROUPS: return visit(database.groups);
    default: throw app_error(u"Unknown folder type");
    }
}

std::uint32_t ContentCrc(const KeyDatabase& database, KEY_ELEMENT id)
{
    switch (id.folder) {
    case FOLDER_PASSWORDS: return Crc32(database.passwords.at(id.index).password.utf16le());
    case FOLDER_BINARY_KEYS: return Crc32(database.binary_keys.at(id.index).material);
    case FOLDER_YUBIKEYS: return Crc32(database.yubikeys.at(id.index).secret);
    default:
        ByteWriter elements;
        for (const KEY_ELEMENT& element : database.item(id).elements)
            elements.u16(element.folder).u32(element.index);
        return Crc32(elements.view());
    }
}

} // namespace

std::span<const FolderType> ElementFolders(FolderType owner)
{
    if (owner != FOLDER_COMPOSITES && owner != FOLDER_GROUPS)
        return {};
    return {kKeyFolders.begin(), std::ranges::find(kKeyFolders, owner)};
}

std::uint32_t KeyDatabase::count(FolderType folder) const
{
    return VisitFolder(*this, folder,
                       [](const auto& records) { return static_cast<std::uint32_t>(records.size()); });
}

const KeyItem& KeyDatabase::item(KEY_ELEMENT id) const
{
    return VisitFolder(*this, id.folder,
                       [&](const auto& records) -> const KeyItem& { return records.at(id.index); });
}

KeyItem& KeyDatabase::item(KEY_ELEMENT id)
{
    return VisitFolder(*this, id.folder, [&](auto& records) -> KeyItem& { return records.at(id.index); });
}

std::vector<KEY_ELEMENT> KeyDatabase::items(FolderType folder) const
{
    std::vector<KEY_ELEMENT> ids;
    for (std::uint32_t index = 0; index < count(folder); ++index)
        ids.push_back({folder, index});
    return ids;
}

KEY_ELEMENT KeyDatabase::append(FolderType folder)
{
    VisitFolder(*this, folder, [](auto& records) { records.emplace_back(); });
    return {folder, count(folder) - 1};
}

bool SameKeyItem(const KeyDatabase& first, const KeyDatabase& second, KEY_ELEMENT id)
{
    const auto present = [&](const KeyDatabase& database) {
        return id.index < database.count(id.folder) && database.item(id).live();
    };
    if (!present(first) || !present(second))
        return false;
    switch (id.folder) {
    case FOLDER_PASSWORDS: return first.passwords[id.index].password == second.passwords[id.index].password;
    case FOLDER_BINARY_KEYS:
        return SameBytes(first.binary_keys[id.index].material, second.binary_keys[id.index].material);
    case FOLDER_YUBIKEYS: return SameBytes(first.yubikeys[id.index].secret, second.yubikeys[id.index].secret);
    default: return first.item(id).elements == second.item(id).elements;
    }
}

void CopyItem(const KeyDatabase& from, KeyDatabase& to, KEY_ELEMENT id)
{
    while (to.count(id.folder) <= id.index)
        to.item(to.append(id.folder)).flags = ITEM_DELETED;
    const std::uint32_t i = id.index;
    switch (id.folder) {
    case FOLDER_PASSWORDS: to.passwords[i] = from.passwords.at(i); break;
    case FOLDER_BINARY_KEYS: to.binary_keys[i] = from.binary_keys.at(i); break;
    case FOLDER_YUBIKEYS: to.yubikeys[i] = from.yubikeys.at(i); break;
    case FOLDER_COMPOSITES: to.composites[i] = from.composites.at(i); break;
    default: to.groups.at(i) = from.groups.at(i); break;
    }
}

ItemReference GetItemReference(const KeyDatabase& database, KEY_ELEMENT id)
{
    return {id.folder, id.index, ContentCrc(database, id)};
}

std::optional<KEY_ELEMENT> ValidateItemReference(const KeyDatabase& database, const ItemReference& reference)
{
    const KEY_ELEMENT id{static_cast<FolderType>(reference.folder_type), reference.index};
    const bool valid = std::ranges::count(kKeyFolders, id.folder) != 0 &&
                       id.index < database.count(id.folder) && database.item(id).live() &&
                       ContentCrc(database, id) == reference.crc;
    return valid ? std::optional(id) : std::nullopt;
}

} // namespace velkarn::passwords
