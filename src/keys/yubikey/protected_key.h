#pragma once

#include "keys/yubikey/key_set.h"

namespace velkarn {
class IHashFunction;
}

/// Recovers the key of an older storage from the copies that it keeps for its YubiKeys.
namespace velkarn::yubikey {

struct UnlockedKey {
    YubikeyCode code = YubikeyCode::WrongKey; ///< WrongKey when no copy could be unlocked.
    SecretBytes key{};
    bool second_pair = false;
};

/// With the key that is plugged in: its own copies first, then those for any key, then the rest. A failure of
/// the device ends the search.
UnlockedKey MatchYubikeyResponse(const YubikeyKeyRequest& request);
/// With stored answers first, then with answers computed from stored secrets.
UnlockedKey MatchYubikeyKeySet(const YubikeyKeyRequest& request, const yubikey_key_set& keys);

/// The HMAC key of a storage key's check value: its bytes reversed and complemented, cut or padded to 64.
SecretBytes CheckValueKey(ByteView key);
/// Round i takes the HMAC of the numbers 0 to i and the last round's result, which starts as zeros.
SecretBytes IteratedHmac(IHashFunction& hmac, std::uint32_t rounds);
bool VerifyIteratedHmac(IHashFunction& hmac, ByteView expected, std::uint32_t rounds);

} // namespace velkarn::yubikey
