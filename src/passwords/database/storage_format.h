#pragma once

#include "components/class_ids.h"
#include "components/encrypted_storage.h"
#include "passwords/database/records.h"

/// The key database as a tree of stored objects: the root, a child for each folder, and below that a child
/// for each item. Items refer to one another by the identifiers of their objects.
namespace velkarn::passwords {

/// Stands in the agent's place in the file's head.
inline constexpr Guid kKeyDatabaseContent = ProductClass(0xFE06113BF008);
inline constexpr std::uint32_t kDatabaseMagic = 0xC8051162;
inline constexpr std::uint16_t kDatabaseVersion = 256;

/// Checks every length and reference, and throws at the first fault.
KeyDatabase LoadKeyDatabase(IStorageObject& root);
/// Replaces all that the root holds; deleted items are left out. After a failure the storage must be rolled
/// back.
void SaveKeyDatabase(const KeyDatabase& database, IStorageObject& root);

[[noreturn]] void ThrowInvalidDatabase(const xstring& reason);

} // namespace velkarn::passwords
