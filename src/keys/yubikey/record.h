#pragma once

#include "keys/yubikey/device.h"

#include <optional>

namespace velkarn::yubikey {

/// Flags in the first byte of a stored challenge.
inline constexpr std::uint8_t kChallengeSlot2 = 0x01;
inline constexpr std::uint8_t kChallengeSecondPair = 0x02;

constexpr int SlotOf(const YubikeyChallenge& challenge)
{
    return challenge[0] & kChallengeSlot2 ? 2 : 1;
}

/// Random but for its flags.
YubikeyChallenge NewChallenge(int slot, bool second_pair);

struct ChallengePair {
    YubikeyChallenge challenge{};
    SecretBytes response = SecretBytes(kYubikeyResponseSize);
};

/// A YubiKey as the key code sees it: one pair that gives full access, and one that gives read-only access.
struct YUBIKEY_STORAGE_RECORD {
    bool read_only = false;
    xstring name;
    xstring source;
    std::uint32_t serial = 0;
    Guid identifier;
    ChallengePair first;
    ChallengePair second;

    /// Fills the serial and the first pair from the key that is plugged in.
    YubikeyCode ReadFromUsb();
    /// The pair that suits the record's access.
    YubikeyEntry Entry() const;
};

/// A YubiKey as a list or a dump keeps it: two tables of its answers, or the secret of one of its slots.
struct AttributeBlock {
    static constexpr std::uint8_t kResponseTable = 0;

    std::uint8_t type = kResponseTable; ///< Otherwise the slot of the secret.
    bool read_only = false;
    xstring name;

    std::uint32_t serial = 0;
    std::vector<ChallengePair> first_table;
    std::vector<ChallengePair> second_table;

    xstring source;
    SecretBytes secret;

    bool has_secret() const { return type != kResponseTable; }

    /// Throws "KM.YKERR_NOT_DUMP" when a text or a table does not fit, or a table is empty.
    static AttributeBlock Parse(ByteView bytes);
    SecretBytes Serialize() const;

    /// With pairs picked from the tables, or computed from the secret.
    YUBIKEY_STORAGE_RECORD MakeRecord() const;
    /// From the tables only.
    std::optional<SecretBytes> FindResponse(const YubikeyChallenge& challenge) const;
};

[[noreturn]] void ThrowNotDump();

} // namespace velkarn::yubikey
