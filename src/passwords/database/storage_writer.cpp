#include "base/byte_io.h"
#include "base/error.h"
#include "passwords/database/storage_format.h"

#include <algorithm>
#include <map>

namespace velkarn::passwords {
namespace {

/// A count that wrapped would be read as another one.
std::uint16_t Count16(std::size_t count)
{
    if (count > UINT16_MAX)
        ThrowInvalidDatabase("a record is too long");
    return static_cast<std::uint16_t>(count);
}

void WriteText(ByteWriter& out, const xstring& text)
{
    out.u16(Count16(text.length())).utf16(text);
}

void DeleteAllObjects(IStorageObject& root)
{
    root.WriteAttributes({});
    for (const Guid& id : root.ListChildren())
        root.DeleteChild(id);
}

class Saver {
public:
    Saver(const KeyDatabase& database, IStorageObject& root) : database_(database), root_(root) {}

    void Save()
    {
        DeleteAllObjects(root_);
        WriteRootAttributes();
        WriteClientsFolder();
        for (const FolderType type : kKeyFolders)
            WriteKeysFolder(type);
    }

private:
    void WriteRootAttributes()
    {
        ByteWriter out;
        out.u32(kDatabaseMagic).u16(kDatabaseVersion).u16(kDatabaseVersion);
        out.u16(Count16(database_.certificate.size())).u16(Count16(database_.private_key.size()));
        out.u16(Count16(database_.external_servers.size()))
            .bytes(database_.certificate)
            .bytes(database_.private_key);
        for (const EXTERNAL_SERVER& server : database_.external_servers)
            out.u16(server.first).u16(server.second).u32(server.third);
        root_.WriteAttributes(out.view());
    }

    IStorageObject& CreateFolder(FolderType type)
    {
        IStorageObject& folder = root_.CreateChild();
        folder.WriteAttributes(ByteWriter().u16(type).view());
        return folder;
    }

    void Store(IStorageObject& folder, KEY_ELEMENT id, const ByteWriter& descriptor)
    {
        IStorageObject& object = folder.CreateChild();
        object.WriteAttributes(descriptor.view());
        identifiers_[id] = object.GetId();
    }

    void WriteClientsFolder()
    {
        if (database_.clients.empty())
            return;
        IStorageObject& folder = CreateFolder(FOLDER_CLIENTS);
        std::uint32_t index = 0;
        for (const CLIENT_RECORD& client : database_.clients) {
            const auto address_count = static_cast<std::uint8_t>(client.allowed_addresses.size());
            ByteWriter out;
            out.u16(client.flags)
                .u16(Count16(client.certificate.size()))
                .u8(address_count)
                .bytes(client.certificate);
            for (const CLIENT_ALLOWED_IP& address : std::span(client.allowed_addresses).first(address_count))
                out.u32(address.first).u32(address.second);
            Store(folder, {FOLDER_CLIENTS, index++}, out);
        }
    }

    void WriteKeysFolder(FolderType type)
    {
        if (database_.count(type) == 0)
            return;
        IStorageObject& folder = CreateFolder(type);
        for (const KEY_ELEMENT& id : database_.items(type))
            if (database_.item(id).live())
                Store(folder, id, Describe(id));
    }

    ByteWriter Describe(KEY_ELEMENT id) const
    {
        constexpr std::uint16_t kYubikeyType = 0;
        const KeyItem& item = database_.item(id);
        ByteWriter out;
        out.u16(item.flags);
        if (id.folder == FOLDER_YUBIKEYS)
            out.u16(kYubikeyType);
        if (!ElementFolders(id.folder).empty())
            out.u16(Count16(item.elements.size()));
        out.u16(Count16(item.client_access.size()));

        if (id.folder == FOLDER_PASSWORDS)
            WriteText(out, database_.passwords[id.index].password);
        if (id.folder == FOLDER_BINARY_KEYS)
            out.guid(database_.binary_keys[id.index].identifier)
                .bytes(database_.binary_keys[id.index].material);
        if (id.folder == FOLDER_YUBIKEYS)
            out.bytes(database_.yubikeys[id.index].secret);
        const char* owner = id.folder == FOLDER_GROUPS ? "group" : "composite";
        for (const KEY_ELEMENT& element : item.elements) {
            if (std::ranges::count(ElementFolders(id.folder), element.folder) == 0)
                ThrowInvalidDatabase(Format(u"unknown reference in %s record", owner));
            out.u16(element.folder)
                .guid(IdentifierOf(element, Format(u"invalid reference in %s record", owner)));
        }

        WriteText(out, item.description);
        for (const CLIENT_ACCESS_RECORD& access : item.client_access)
            out.u16(access.access_flags)
                .guid(IdentifierOf({FOLDER_CLIENTS, access.client_index}, "inconsistent client list"));
        return out;
    }

    Guid IdentifierOf(KEY_ELEMENT id, const xstring& complaint) const
    {
        if (!identifiers_.contains(id))
            ThrowInvalidDatabase(complaint);
        return identifiers_.at(id);
    }

    const KeyDatabase& database_;
    IStorageObject& root_;
    std::map<KEY_ELEMENT, Guid> identifiers_;
};

} // namespace

void SaveKeyDatabase(const KeyDatabase& database, IStorageObject& root)
{
    Saver(database, root).Save();
    // One record that cannot be read back would lock the user out of all the others.
    LoadKeyDatabase(root);
}

} // namespace velkarn::passwords
