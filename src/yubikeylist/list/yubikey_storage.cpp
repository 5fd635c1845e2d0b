#include "yubikeylist/list/yubikey_storage.h"

#include "base/replacement_file.h"
#include "components/class_ids.h"
#include "keys/yubikey/dump.h"
#include "keys/yubikey/hmac_calculator.h"
#include "keys/yubikey/personalization_log.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"
#include "yubikeylist/list/usb_reader.h"

namespace velkarn::yubikey {
namespace {

ComponentPtr Require(const Guid& class_id, const char* error_key)
{
    ComponentPtr component = CreateComponent(class_id);
    if (!component)
        throw velkarn_error(error_key);
    return component;
}

ComponentPtr CreateHandler(const Guid& class_id)
{
    ComponentPtr handler = Require(class_id, "VR.ERR_CONT_ENCRYPTOR_NOT_FOUND");
    if (!handler->GetInterface<IEncryptedStorage>())
        throw app_error("yubikey_storage::create : Unable to obtain IEncryptedStorage.");
    return handler;
}

Algorithms ListAlgorithms()
{
    return {GetCipherSettings(*Require(class_id::kAes, "ERR.CIPHER_NOT_INSTALLED")),
            GetCompressorSettings(*Require(class_id::kNoCompression, "ERR.COMPRESSOR_NOT_INSTALLED")),
            GetHashSettings(*Require(class_id::kSha256, "ERR.HASH_FUNCTION_NOT_INSTALLED"))};
}

} // namespace

void yubikey_storage::create(const xstring& path)
{
    ComponentPtr handler = CreateHandler(class_id::kFormat7Handler);
    handler->As<IEncryptedStorage>().Create(path, ListAlgorithms(), class_id::kYubikeyListContent, {});
    component_ = std::move(handler);
}

void yubikey_storage::open(const xstring& path, OpenMode mode)
{
    if (!IsVelkarnFile(path, RecognizeBy::Contents))
        throw velkarn_error("ERR.NOT_CONTAINER", path);
    const std::optional<StorageIds> ids = ReadStorageIds(path);
    if (!ids)
        throw app_error("yubikey_storage::open : Not a valid container.");
    if (ids->agent != class_id::kYubikeyListContent)
        throw velkarn_error("KM.YKERR_NOT_YUBIKEY_STORAGE", path);

    ComponentPtr handler = CreateHandler(ids->handler);
    handler->As<IEncryptedStorage>().Open(path, mode, {});
    component_ = std::move(handler);
}

void yubikey_storage::close()
{
    if (is_open())
        component_->As<IEncryptedStorage>().Close();
    component_.reset();
}

Guid yubikey_storage::add_yubikey()
{
    // Before the user is made to touch the key.
    root();
    return add_record(ReadResponseTables().Serialize());
}

std::vector<Guid> yubikey_storage::add_yubikeys_from_log(const xstring& path)
{
    root();
    std::vector<Guid> added;
    for (LOGRECORD& entry : ReadPersonalizationLog(path)) {
        AttributeBlock block;
        block.type = static_cast<std::uint8_t>(entry.slot);
        block.source = path;
        block.secret = std::move(entry.secret);
        added.push_back(add_record(block.Serialize()));
    }
    return added;
}

std::vector<Guid> yubikey_storage::add_yubikeys_from_dump(const xstring& path)
{
    std::set<xstring> taken = names();
    const std::vector<SecretBytes> records = LoadYubikeyDumpFile(path);
    for (const SecretBytes& record : records) {
        const xstring name = AttributeBlock::Parse(record).name.trim_and_collapse();
        if (!name.empty() && !taken.insert(name).second)
            throw velkarn_error("KM.YUBILIST_ERR_DUMP_NAME_TAKEN", name);
    }
    std::vector<Guid> added;
    for (const SecretBytes& record : records)
        added.push_back(add_record(record));
    return added;
}

void yubikey_storage::export_dump(const xstring& path, IfExists if_exists) const
{
    std::vector<SecretBytes> records;
    for (const Guid& identifier : get_identifiers())
        records.push_back(object(identifier).ReadAttributes());
    const SecretBytes dump = SerializeYubikeyDump(records);

    ReplacementFile output(path, platform::kPrivateFileMode);
    output.file().write(dump);
    if (if_exists == IfExists::Replace)
        output.commit();
    else
        output.commit_new();
}

std::vector<Guid> yubikey_storage::get_identifiers() const
{
    return root().ListChildren();
}

std::size_t yubikey_storage::get_number_of_keys() const
{
    if (!is_open())
        throw app_error("yubikey_storage::get_number_of_keys : Container is not open.");
    return get_identifiers().size();
}

RecordInfo yubikey_storage::get_record_info(const Guid& identifier) const
{
    const AttributeBlock block = read_block(identifier);
    return {block.read_only, block.serial, block.name, block.source};
}

void yubikey_storage::update_record(const Guid& identifier, const RecordInfo& info)
{
    AttributeBlock block = read_block(identifier);
    block.read_only = info.read_only;
    block.serial = info.serial;
    block.name = info.name;
    block.source = info.source;
    object(identifier).WriteAttributes(block.Serialize());
}

void yubikey_storage::set_name(const Guid& identifier, const xstring& name)
{
    RecordInfo info = get_record_info(identifier);
    info.name = name;
    if (const xstring compared = xstring(name).trim_and_collapse();
        !compared.empty() && names(identifier).contains(compared))
        throw velkarn_error("ERR.DUPLICATE_NAME", compared);
    update_record(identifier, info);
}

void yubikey_storage::set_access(const Guid& identifier, bool read_only)
{
    RecordInfo info = get_record_info(identifier);
    info.read_only = read_only;
    update_record(identifier, info);
}

void yubikey_storage::delete_record(const Guid& identifier)
{
    root().DeleteChild(identifier);
}

std::vector<YUBIKEY_STORAGE_RECORD> yubikey_storage::get_key_records() const
{
    std::vector<YUBIKEY_STORAGE_RECORD> records;
    for (const Guid& identifier : get_identifiers())
        records.emplace_back(read_block(identifier).MakeRecord()).identifier = identifier;
    return records;
}

std::optional<SecretBytes> yubikey_storage::find_response(const YubikeyChallenge& challenge) const
{
    for (const Guid& identifier : get_identifiers()) {
        if (std::optional<SecretBytes> response = read_block(identifier).FindResponse(challenge))
            return response;
    }
    return std::nullopt;
}

std::vector<Guid> yubikey_storage::get_secret_keys() const
{
    std::vector<Guid> identifiers = get_identifiers();
    std::erase_if(identifiers, [this](const Guid& id) { return !read_block(id).has_secret(); });
    return identifiers;
}

SecretBytes yubikey_storage::get_response(const Guid& identifier, const YubikeyChallenge& challenge) const
{
    const AttributeBlock block = read_block(identifier);
    if (block.type != 1 && block.type != 2)
        throw app_error("yubikey_storage::get_response : Unknown attribute block.");
    return HmacCalculator(block.secret).Compute(challenge);
}

IStorageObject& yubikey_storage::root() const
{
    if (!is_open())
        throw app_error("yubikey_storage::add_yubikey : Container is not open.");
    return *component_->As<IEncryptedStorage>().GetRootObject();
}

IStorageObject& yubikey_storage::object(const Guid& identifier) const
{
    IStorageObject* child = root().OpenChild(identifier);
    if (!child)
        throw app_error("yubikey_storage::get_response : Unknown object.");
    return *child;
}

AttributeBlock yubikey_storage::read_block(const Guid& identifier) const
{
    return AttributeBlock::Parse(object(identifier).ReadAttributes());
}

std::set<xstring> yubikey_storage::names(const Guid& except) const
{
    std::set<xstring> found;
    for (const Guid& identifier : get_identifiers()) {
        if (identifier == except)
            continue;
        if (xstring name = read_block(identifier).name.trim_and_collapse(); !name.empty())
            found.insert(std::move(name));
    }
    return found;
}

Guid yubikey_storage::add_record(ByteView record)
{
    IStorageObject& child = root().CreateChild();
    child.WriteAttributes(record);
    return child.GetId();
}

} // namespace velkarn::yubikey
