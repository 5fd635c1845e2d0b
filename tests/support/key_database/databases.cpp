#include "support/key_database/databases.h"

#include "base/format.h"
#include "components/class_ids.h"
#include "engines/engines.h"
#include "keys/yubikey/hmac_calculator.h"
#include "suite/options.h"
#include "support/core/files.h"

namespace test {

using namespace velkarn;
using namespace velkarn::passwords;

namespace {

KEY_ELEMENT Add(KeyDatabase& database, FolderType folder, ItemProperties properties)
{
    const KEY_ELEMENT id = database.append(folder);
    SetItemProperties(database, id, std::move(properties));
    return id;
}

SecretBytes Material(std::size_t size, KEY_ELEMENT id)
{
    return ToSecretBytes(AsBytes(Noise(size, id.index + 1)));
}

} // namespace

void UseQuickKeys()
{
    constexpr int kPlainScheme = 1;
    RegisterEngines();
    SetBinaryOption(BinaryOption::HashFunction, class_id::kDefaultHash.bytes);
    SetIntegerOption(IntegerOption::HashScheme, kPlainScheme);
}

KEY_ELEMENT AddPassword(KeyDatabase& database, const xstring& name, ItemFlags flags)
{
    const KEY_ELEMENT id = Add(database, FOLDER_PASSWORDS, {name, flags});
    database.passwords.back().password = name + u" secret";
    return id;
}

KEY_ELEMENT AddBinaryKey(KeyDatabase& database, const xstring& name)
{
    const KEY_ELEMENT id = Add(database, FOLDER_BINARY_KEYS, {name});
    database.binary_keys.back().identifier = Guid(0x4B455931, 1, 2, 3, id.index);
    database.binary_keys.back().material = Material(kBinaryKeySize, id);
    return id;
}

KEY_ELEMENT AddYubikey(KeyDatabase& database, const xstring& name)
{
    const KEY_ELEMENT id = Add(database, FOLDER_YUBIKEYS, {name});
    database.yubikeys.back().secret = Material(yubikey::kSecretSize, id);
    return id;
}

KEY_ELEMENT AddComplexKey(KeyDatabase& database, FolderType folder, ItemProperties properties)
{
    return Add(database, folder, std::move(properties));
}

std::vector<std::string> Describe(const KeyDatabase& database)
{
    std::vector<std::string> lines;
    for (const FolderType folder : kKeyFolders) {
        for (const KEY_ELEMENT& id : database.items(folder)) {
            const KeyItem& item = database.item(id);
            xstring line = Format(u"%s %04x", item.description, item.flags);
            for (const KEY_ELEMENT& element : item.elements)
                line += u" +" + database.item(element).description;
            if (item.elements.empty())
                line += Format(u" %08x", GetItemReference(database, id).crc);
            if (item.live())
                lines.push_back(line.native());
        }
    }
    return lines;
}

} // namespace test
