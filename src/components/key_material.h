#pragma once

#include "base/bytes.h"
#include "base/guid.h"
#include "base/xstring.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velkarn {

inline constexpr std::size_t kBinaryKeySize = 512;
inline constexpr std::size_t kYubikeyChallengeSize = 64;
inline constexpr std::size_t kYubikeyResponseSize = 20;

using YubikeyChallenge = std::array<std::uint8_t, kYubikeyChallengeSize>;

/// Names an item of the key database without holding its secret.
struct ItemReference {
    static constexpr std::size_t kSize = 10;

    std::uint16_t folder_type = 0;
    std::uint32_t index = 0;
    std::uint32_t crc = 0;

    Bytes Serialize() const;
    /// Throws unless there are exactly kSize bytes.
    static ItemReference Parse(ByteView bytes);

    bool operator==(const ItemReference&) const = default;
};

struct YubikeyEntry {
    std::uint32_t serial = 0; ///< 0: any key
    YubikeyChallenge challenge{};
    SecretBytes response;
};

/// What a user or a job supplied. `kind` says which members are filled:
/// - IDENT_PASSWORD, IDENT_LOWERCASE_PASSWORD: password;
/// - a key file's identifier: key, key_file and key_file_id;
/// - IDENT_PROTECTED_KEY: the same, and password;
/// - IDENT_YUBIKEY: yubikeys; or, answering a YubikeyKeyRequest, key and second_pair;
/// - IDENT_YUBIKEY_PASSWORD: yubikeys and password;
/// - IDENT_BINARY_KEY, IDENT_FILE_BASED_KEY: key;
/// - IDENT_CELLARIN_KEY: reference.
struct KeyMaterial {
    Guid kind{};
    xstring password;
    SecretBytes key;
    xstring key_file;
    Guid key_file_id{};
    std::vector<YubikeyEntry> yubikeys;
    bool second_pair = false;
    ItemReference reference;
};

class IVelkarnComponent;

/// Older storages keep one copy of their key for each YubiKey, encrypted under that key's response.
struct YubikeyKeyRequest {
    IVelkarnComponent* cipher = nullptr; ///< not owned, parameters set
    IVelkarnComponent* hmac = nullptr;   ///< not owned, hash function set
    std::uint32_t record_count = 0;
    Bytes records; ///< each: serial, challenge, encrypted key
    std::uint32_t check_iterations = 0;
    Bytes check_value;
};

} // namespace velkarn
