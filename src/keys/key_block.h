#pragma once

#include "components/component.h"
#include "components/key_request.h"
#include "keys/key.h"

#include <map>

namespace velkarn::passwords {

/// The parameters, the salt and the root key of one storage. Its keys refer to it, so it never moves.
class CKeyBlock {
public:
    using Salt = std::array<std::uint8_t, 8>;

    explicit CKeyBlock(const KeyParameters& parameters);
    CKeyBlock(const CKeyBlock&) = delete;
    CKeyBlock& operator=(const CKeyBlock&) = delete;

    const KeyParameters& parameters() const { return parameters_; }
    std::size_t key_length() const { return parameters_.hash_size; }
    const Salt& random_bytes() const { return random_bytes_; }
    /// What a YubiKey is asked: the random bytes, then zeros.
    YubikeyChallenge Challenge() const;
    /// Takes the random bytes from a challenge that a YubiKey has already answered. Only before any key is
    /// made.
    void AdoptChallenge(const YubikeyChallenge& challenge);

    bool has_root() const { return root_ != nullptr; }
    /// Throws when there is none.
    CKey& root() const;

    /// The first key becomes the root; further ones become its alternatives.
    void AddKey(KeyPtr key);
    /// Throws "KM.ERR_BAD_KEY_BLOCK" for anything but a whole stored block.
    void LoadKey(ByteView stored);
    /// Refuses a key whose bytes are all zero.
    Bytes StoreKey() const;
    std::uint8_t GetRights() const;

    /// Writes the key, its kind and its rights into the record, and the stored form of a new key too.
    /// Returns the kind.
    std::uint8_t Answer(KeyBlockRecord& record) const;

    // For the keys of this block.

    SecretBytes SaltedDigest(ByteView material);
    /// Slow on purpose, so each distinct password is stretched once. Takes a NormalPassword.
    const SecretBytes& StretchPassword(const xstring& password);
    /// Stretches the first few NormalPasswords side by side, as many as keep the cores busy, and returns how
    /// many that were. StretchPassword then has them at hand.
    std::size_t StretchSome(std::span<const xstring> passwords);
    SecretBytes DeriveKeyVerifier(ByteView key_bytes);
    void FillRandom(MutableBytes bytes);

private:
    void SetRandomBytes(ByteView bytes);

    KeyParameters parameters_;
    ComponentPtr random_;
    ComponentPtr hash_;
    Salt random_bytes_{};
    std::map<xstring, SecretBytes> stretched_;
    KeyPtr root_;
};

/// The hash function that the parameters name; its digests have the key's length.
ComponentPtr CreateKeyBlockHash(const KeyParameters& parameters);

} // namespace velkarn::passwords
