#include "fuzz/targets/sealed_file.h"

#include "components/key_identifiers.h"
#include "engines/storage/storage_file.h"

namespace fuzz {

void FixedKey(KeyRequest& request)
{
    request.identifier = IndexedKeyIdent(key_kind::kPassword);
    request.block.rights = key_rights::kAll;
    request.block.stored_block = {1};
    request.block.key.assign(request.block.parameters.hash_size, 0x5A);
}

xstring Seal(const Guid& agent_class, const Algorithms& algorithms, const OpenedAreas& areas)
{
    const xstring path = ScratchPath();
    storage::StorageFile file(path, agent_class, storage::Keyring::Create(algorithms, FixedKey, path),
                              IfExists::Fail, platform::kPrivateFileMode);
    if (!areas.data.empty()) {
        const auto block = std::make_shared<storage::Block>();
        block->Write(areas.data);
        file.writer().Append(block);
    }
    const storage::AgentData agent_data{.secret = areas.agent_data};
    file.Commit(areas.agent_data.empty() ? nullptr : &agent_data, areas.directory);
    return path;
}

OpenedAreas Unseal(const xstring& path)
{
    OpenedAreas areas;
    storage::StorageFile file(path, OpenMode::ReadOnly);
    areas.agent_data =
        file.Unlock(FixedKey, [&](ByteView directory) { areas.directory = ToBytes(directory); }).secret;
    const std::size_t start = format8::Head::EncodedSize(file.layout().parameters);
    areas.data.resize(file.layout().segments.front().agent_data_offset - start);
    file.ReadAt(start, areas.data);
    return areas;
}

} // namespace fuzz
