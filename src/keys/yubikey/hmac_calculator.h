#pragma once

#include "components/component.h"
#include "components/key_material.h"

namespace velkarn::yubikey {

inline constexpr std::size_t kSecretSize = 20;

/// Answers challenges as a YubiKey slot that is programmed with the secret does: HMAC-SHA1.
class HmacCalculator {
public:
    explicit HmacCalculator(ByteView secret);

    SecretBytes Compute(const YubikeyChallenge& challenge);

private:
    ComponentPtr hmac_;
};

} // namespace velkarn::yubikey
