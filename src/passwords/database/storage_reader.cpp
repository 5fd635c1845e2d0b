#include "base/byte_io.h"
#include "keys/yubikey/hmac_calculator.h"
#include "passwords/database/storage_format.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <map>

namespace velkarn::passwords {
namespace {

constexpr std::size_t kRootHeadSize = 14;
constexpr std::size_t kSmallestClient = 6;
constexpr std::size_t kAddressSize = 8;
constexpr std::size_t kServerSize = 8;

struct FolderKind {
    FolderType type;
    const char* title;
    const char* item;
    std::size_t smallest_descriptor;
};

constexpr FolderKind kFolderKinds[] = {
    {FOLDER_CLIENTS, "Clients", "client", kSmallestClient}, {FOLDER_PASSWORDS, "Passwords", "password", 12},
    {FOLDER_BINARY_KEYS, "Binary Keys", "key", 534},        {FOLDER_YUBIKEYS, "Yubikeys", "Yubikey", 28},
    {FOLDER_COMPOSITES, "Composites", "composite", 26},     {FOLDER_GROUPS, "Groups", "group", 26}};

/// Thrown by a descriptor's reader, and turned into the text for that kind of item.
struct RecordOverrun {};

ByteView Take(ByteReader& reader, std::size_t size, const char* reason)
{
    if (size > reader.remaining())
        ThrowInvalidDatabase(reason);
    return reader.bytes(size);
}

class Loader {
public:
    KeyDatabase Load(IStorageObject& root)
    {
        ReadRootAttributes(root.ReadAttributes());
        const std::map<FolderType, IStorageObject*> folders = FindFolders(root);
        for (const FolderKind& kind : kFolderKinds)
            if (folders.contains(kind.type))
                ReadFolder(kind, *folders.at(kind.type));
        return std::move(database_);
    }

private:
    void ReadRootAttributes(ByteView block)
    {
        ByteReader reader(block);
        if (block.size() < kRootHeadSize || reader.u32() != kDatabaseMagic)
            throw velkarn_error("CELLARIN.ERR_INVALID_DATABASE");
        reader.skip(sizeof kDatabaseVersion);
        if (reader.u16() > kDatabaseVersion)
            throw velkarn_error("CELLARIN.ERR_OLD_HANDLER");

        const std::size_t certificate_size = reader.u16();
        const std::size_t key_size = reader.u16();
        const std::size_t server_count = reader.u16();
        database_.certificate = ToSecretBytes(Take(reader, certificate_size, "wrong certificate size"));
        database_.private_key = ToSecretBytes(Take(reader, key_size, "wrong private key size"));
        ByteReader servers(Take(reader, server_count * kServerSize, "wrong size of external server list"));
        while (!servers.at_end())
            database_.external_servers.push_back({servers.u16(), servers.u16(), servers.u32()});
        if (!reader.at_end())
            ThrowInvalidDatabase("unexpected data in root attribute block");
    }

    static std::map<FolderType, IStorageObject*> FindFolders(IStorageObject& root)
    {
        std::map<FolderType, IStorageObject*> folders;
        for (const Guid& id : root.ListChildren()) {
            IStorageObject* folder = root.OpenChild(id);
            const SecretBytes block = folder->ReadAttributes();
            if (block.size() < sizeof(FolderType))
                ThrowInvalidDatabase("wrong size of top-level object attribute block");
            const auto* kind = std::ranges::find(kFolderKinds, ByteReader(block).u16(), &FolderKind::type);
            if (kind == std::end(kFolderKinds))
                ThrowInvalidDatabase("unknown folder type");
            if (block.size() != sizeof(FolderType))
                ThrowInvalidDatabase("wrong size of folder attribute block");
            if (!folders.emplace(kind->type, folder).second)
                ThrowInvalidDatabase(Format(u"duplicate %s folder", kind->title));
        }
        return folders;
    }

    void ReadFolder(const FolderKind& kind, IStorageObject& folder)
    {
        std::uint32_t index = 0;
        for (const Guid& id : folder.ListChildren()) {
            const SecretBytes descriptor = folder.OpenChild(id)->ReadAttributes();
            if (descriptor.size() < kind.smallest_descriptor)
                ThrowInvalidDatabase(Format(u"wrong size of %s descriptor", kind.item));
            try {
                ByteReader reader(descriptor, [] { throw RecordOverrun(); });
                if (kind.type == FOLDER_CLIENTS)
                    ReadClient(reader);
                else
                    ReadItem(kind, reader);
            } catch (const RecordOverrun&) {
                ThrowInvalidDatabase(Format(u"wrong size of %s record", kind.item));
            }
            indexes_[{kind.type, id}] = index++;
        }
    }

    void ReadClient(ByteReader& reader)
    {
        CLIENT_RECORD& client = database_.clients.emplace_back();
        client.flags = reader.u16();
        const std::size_t certificate_size = reader.u16();
        const std::size_t address_count = reader.u8();
        if (certificate_size == 0 || certificate_size > reader.remaining())
            ThrowInvalidDatabase("wrong size of client certificate");
        client.certificate = ToSecretBytes(reader.bytes(certificate_size));
        ByteReader addresses(Take(reader, address_count * kAddressSize, "wrong size of client's IP list"));
        while (!addresses.at_end())
            client.allowed_addresses.push_back({addresses.u32(), addresses.u32()});
        if (!reader.at_end())
            ThrowInvalidDatabase("unexpected data in client descriptor");
    }

    void ReadItem(const FolderKind& kind, ByteReader& reader)
    {
        const KEY_ELEMENT id = database_.append(kind.type);
        KeyItem& item = database_.item(id);
        item.flags = reader.u16();
        if (kind.type == FOLDER_YUBIKEYS && reader.u16() != 0)
            ThrowInvalidDatabase("non-zero Yubikey type");
        const std::size_t element_count = ElementFolders(kind.type).empty() ? 0 : reader.u16();
        const std::size_t access_count = reader.u16();

        ReadSecret(kind.type, reader);
        for (std::size_t i = 0; i < element_count; ++i) {
            item.elements.push_back(ReadElement(kind, reader));
            database_.item(item.elements.back()).owner = id;
        }
        item.description = reader.utf16(reader.u16());
        if (item.description.empty())
            ThrowInvalidDatabase(Format(u"zero-length %s description", kind.item));
        ReadClientAccessList(access_count, reader, item);
    }

    /// Into the item that was appended last.
    void ReadSecret(FolderType folder, ByteReader& reader)
    {
        if (folder == FOLDER_PASSWORDS) {
            database_.passwords.back().password = reader.utf16(reader.u16());
            if (database_.passwords.back().password.empty())
                ThrowInvalidDatabase("zero-length password");
        } else if (folder == FOLDER_BINARY_KEYS) {
            database_.binary_keys.back().identifier = reader.guid();
            database_.binary_keys.back().material = ToSecretBytes(reader.bytes(kBinaryKeySize));
        } else if (folder == FOLDER_YUBIKEYS) {
            database_.yubikeys.back().secret = ToSecretBytes(reader.bytes(yubikey::kSecretSize));
        }
    }

    KEY_ELEMENT ReadElement(const FolderKind& owner, ByteReader& reader) const
    {
        const auto folder = static_cast<FolderType>(reader.u16());
        const auto found = indexes_.find({folder, reader.guid()});
        if (std::ranges::count(ElementFolders(owner.type), folder) == 0)
            ThrowInvalidDatabase(Format(u"unknown reference in %s record", owner.item));
        if (found == indexes_.end())
            ThrowInvalidDatabase(Format(u"invalid reference in %s record", owner.item));
        return {folder, found->second};
    }

    void ReadClientAccessList(std::size_t count, ByteReader& reader, KeyItem& item) const
    {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t flags = reader.u16();
            const auto client = indexes_.find({FOLDER_CLIENTS, reader.guid()});
            if (client == indexes_.end())
                ThrowInvalidDatabase("inconsistent client list");
            item.client_access.push_back({client->second, flags});
        }
    }

    KeyDatabase database_;
    std::map<std::pair<FolderType, Guid>, std::uint32_t> indexes_;
};

} // namespace

void ThrowInvalidDatabase(const xstring& reason)
{
    throw app_error(u"Invalid database (%s)", reason);
}

KeyDatabase LoadKeyDatabase(IStorageObject& root)
{
    return Loader().Load(root);
}

} // namespace velkarn::passwords
