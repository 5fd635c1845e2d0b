#pragma once

#include "base/guid.h"
#include "base/xstring.h"

#include <cstdint>
#include <optional>

// Tells what a file is from its name or its first bytes. Nothing here throws for a file: one that cannot be
// read, or is no regular file, is simply not ours.
namespace velkarn {

/// Formats 6, 7 and 8 share `format8::kHeadSignature`.
inline constexpr std::uint32_t kFormat3Signature = 0x4345E2E8;
inline constexpr std::uint32_t kFormat5Signature = 0xC8CA1105;
inline constexpr std::size_t kHandlerClassOffset = 10;

enum class RecognizeBy { Extension, Contents };

bool IsVelkarnFile(const xstring& path, RecognizeBy test);

struct StorageIds {
    Guid handler; ///< The format.
    Guid agent;   ///< What the file holds.

    bool operator==(const StorageIds&) const = default;
};

/// The classes that the head names, whether or not they are known.
std::optional<StorageIds> ReadStorageIds(const xstring& path);

bool IsContainerFile(const xstring& path);
bool IsBackupFile(const xstring& path);
/// A container or a backup.
bool IsStorageFile(const xstring& path);

/// A handler or agent of formats 3 to 5.
bool IsLegacyStorageId(const Guid& id);
/// A null handler stands for the oldest format of the agent.
xstring GetStorageFormatName(const Guid& agent, const Guid& handler);

/// The classes for new files, as the settings have them.
Guid GetDefaultContainerAgent();
Guid GetDefaultContainerHandler();
Guid GetDefaultBackupAgent();
Guid GetDefaultBackupHandler();

} // namespace velkarn
