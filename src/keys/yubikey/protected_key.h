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

/// With IteratedHmac (keys/check_value.h); a long check shows its progress and may be cancelled.
bool VerifyIteratedHmac(IHashFunction& hmac, ByteView expected, std::uint32_t rounds);

} // namespace velkarn::yubikey
