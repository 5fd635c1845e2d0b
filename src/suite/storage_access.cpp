#include "suite/storage_access.h"

#include "components/encrypted_storage.h"
#include "suite/component_helpers.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"

namespace velkarn {
namespace {

ComponentPtr CreateAgentComponent(const Guid& agent_class)
{
    ComponentPtr component = CreateComponent(agent_class, ComponentKind::StorageAgent);
    if (!component)
        throw velkarn_error("ERR.NO_STORAGE_COMPONENT");
    return component;
}

Guid ReadAgentClass(const xstring& path)
{
    if (const auto ids = ReadStorageIds(path); ids && IsStorageFile(path))
        return ids->agent;
    throw velkarn_error("ERR.NOT_CONTAINER", path);
}

} // namespace

StorageAgentPtr CreateStorageAgent(const Guid& agent_class)
{
    const std::shared_ptr<IVelkarnComponent> component = CreateAgentComponent(agent_class);
    return {component, &component->As<IStorageAgent>()};
}

StorageAgentPtr OpenStorage(const xstring& path, OpenMode mode, const KeyCallback& key_callback)
{
    StorageAgentPtr storage = CreateStorageAgent(ReadAgentClass(path));
    storage->Open(path, mode, key_callback);
    return storage;
}

std::unique_ptr<IStorageProperties> ReadStorageProperties(const xstring& path)
{
    auto properties =
        CreateAgentComponent(ReadAgentClass(path))->As<IStorageInformation>().ReadProperties(path);
    if (!properties)
        throw velkarn_error("ERR.NOT_CONTAINER", path);
    return properties;
}

Algorithms GetDefaultAlgorithms()
{
    const DefaultComponents components = CreateDefaultComponents();
    return {GetCipherSettings(*components.cipher), GetCompressorSettings(*components.compressor),
            GetHashSettings(*components.hash_function)};
}

StorageAgentPtr CreateStorage(const xstring& path, StorageKind kind, const KeyCallback& key_callback,
                              IfExists if_exists, const Algorithms& algorithms)
{
    const bool backup = kind == StorageKind::Backup;
    StorageAgentPtr storage =
        CreateStorageAgent(backup ? GetDefaultBackupAgent() : GetDefaultContainerAgent());
    storage->Create(path, algorithms, backup ? GetDefaultBackupHandler() : GetDefaultContainerHandler(),
                    key_callback, if_exists);
    return storage;
}

std::uint32_t GetStorageCapabilities(const Guid& handler_class)
{
    const ComponentPtr handler = CreateComponent(handler_class, ComponentKind::StorageHandler);
    if (!handler)
        throw app_error("GetStorageCapabilities : Storage handler not found.");
    return handler->As<IEncryptedStorage>().GetCapabilities();
}

} // namespace velkarn
