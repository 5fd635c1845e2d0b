#pragma once

#include "keys/yubikey/record.h"

namespace velkarn::yubikey {

/// Stored YubiKeys, which can answer in place of the devices.
class yubikey_key_set {
public:
    virtual ~yubikey_key_set() = default;

    virtual void close() = 0;
    virtual std::vector<YUBIKEY_STORAGE_RECORD> get_key_records() const = 0;
    /// The response that a table holds for exactly this challenge.
    virtual std::optional<SecretBytes> find_response(const YubikeyChallenge& challenge) const = 0;
    /// The records that hold a secret.
    virtual std::vector<Guid> get_secret_keys() const = 0;
    /// Computed from the secret of one of those.
    virtual SecretBytes get_response(const Guid& identifier, const YubikeyChallenge& challenge) const = 0;
};

} // namespace velkarn::yubikey
