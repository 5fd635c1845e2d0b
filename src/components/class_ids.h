#pragma once

#include "base/guid.h"

#include <cstdint>

// Class identifiers are stored in files and settings; they never change.
namespace velkarn {

/// {11056249-400A-4461-BD5E-xxxxxxxxxxxx}, by its last group.
constexpr Guid ProductClass(std::uint64_t last_group)
{
    return Guid(0x11056249, 0x400A, 0x4461, 0xBD5E, last_group);
}

namespace class_id {

inline constexpr Guid kAes = ProductClass(0xFE06113A1001);
inline constexpr Guid kTwofish = ProductClass(0xFE06113A1002);
inline constexpr Guid kSerpent = ProductClass(0xFE06113A1003);
inline constexpr Guid kDefaultCipher = kAes;

inline constexpr Guid kNoCompression = ProductClass(0xFE06113A1010);
inline constexpr Guid kZstandard = ProductClass(0xFE06113A1012);
inline constexpr Guid kBzip2 = ProductClass(0xFE06113A1015);
inline constexpr Guid kDefaultCompressor = kZstandard;

inline constexpr Guid kSha1 = ProductClass(0xFE06113A1025);
inline constexpr Guid kSha256 = ProductClass(0xFE06113A1026);
inline constexpr Guid kSha512 = ProductClass(0xFE06113A1028);
inline constexpr Guid kDefaultHash = kSha512;

inline constexpr Guid kHmac = ProductClass(0xFE06113A10C1);
inline constexpr Guid kTrueRandom = ProductClass(0xFE06113A1031);
inline constexpr Guid kPseudoRandom = ProductClass(0xFE06113A1032);
inline constexpr Guid kKeyManager = ProductClass(0xFE06113A7001);

// A storage file names two classes: the handler is its format, the agent is what it holds.
inline constexpr Guid kFormat3Handler = ProductClass(0xFD06113BA003);
inline constexpr Guid kFormat5Handler = ProductClass(0xFD06113BA005);
inline constexpr Guid kFormat6Handler = ProductClass(0xFE06113BA006);
inline constexpr Guid kFormat6FipsHandler = ProductClass(0xFE06113BA0B6);
inline constexpr Guid kFormat7Handler = ProductClass(0xFE06113BA007);
inline constexpr Guid kFormat7FipsHandler = ProductClass(0xFE06113BA0B7);
inline constexpr Guid kFormat8Handler = ProductClass(0xFE06113BA008);

inline constexpr Guid kContainerAgent = ProductClass(0xFE06113BC006);
inline constexpr Guid kBackupAgent = ProductClass(0xFE06113BC016);
inline constexpr Guid kFormat3ContainerAgent = ProductClass(0xFD06113BC003);
inline constexpr Guid kFormat5ContainerAgent = ProductClass(0xFD06113BC005);
inline constexpr Guid kFormat5BackupAgent = ProductClass(0xFD06113BC015);

/// Stands in the agent's place in a YubiKey list. No component has this class.
inline constexpr Guid kYubikeyListContent = ProductClass(0xFE06113BF001);

} // namespace class_id
} // namespace velkarn
