#pragma once

#include "components/storage_agent.h"

// From a path to an open container or backup, as every program goes about it.
namespace velkarn {

/// Owns the component; letting go of it discards what was not committed.
using StorageAgentPtr = std::shared_ptr<IStorageAgent>;

enum class StorageKind { Container, Backup };

/// An agent with nothing open. Throws "ERR.NO_STORAGE_COMPONENT" when there is no such agent.
StorageAgentPtr CreateStorageAgent(const Guid& agent_class);

/// Throws "ERR.NOT_CONTAINER" for a file that is neither a container nor a backup.
StorageAgentPtr OpenStorage(const xstring& path, OpenMode mode, const KeyCallback& key_callback);
/// What such a file tells without its key: whether it is a backup, and its comment. Throws likewise.
std::unique_ptr<IStorageProperties> ReadStorageProperties(const xstring& path);

/// The cipher, compressor and hash function that the settings choose for new files.
Algorithms GetDefaultAlgorithms();

/// With the agent and the handler that the settings choose.
StorageAgentPtr CreateStorage(const xstring& path, StorageKind kind, const KeyCallback& key_callback,
                              IfExists if_exists = IfExists::Fail,
                              const Algorithms& algorithms = GetDefaultAlgorithms());

/// The capability word (storage_attribute bits) of a handler class.
std::uint32_t GetStorageCapabilities(const Guid& handler_class);

} // namespace velkarn
