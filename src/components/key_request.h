#pragma once

#include "base/bytes.h"
#include "base/guid.h"
#include "base/xstring.h"
#include "components/key_identifiers.h"
#include "components/key_material.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dori {
class ByteReader;
}

namespace velkarn {

/// The hash and the cipher under which a key block is built. Sizes are in bytes and are the effective ones.
struct KeyParameters {
    static constexpr std::size_t kSize = 60;

    Guid hash_class{};
    std::uint32_t hash_size = 0; ///< also the length of the key
    std::uint32_t hash_passes = 0;
    std::uint32_t hash_scheme = 0;
    Guid cipher_class{};
    std::uint32_t cipher_key_size = 0;
    std::uint32_t cipher_block_size = 0;
    std::uint32_t cipher_rounds = 0;
    std::uint32_t cipher_scheme = 0;

    Bytes Serialize() const;
    static KeyParameters Read(ByteReader& reader);

    bool operator==(const KeyParameters&) const = default;
};

struct KeyBlockRecord {
    KeyParameters parameters;
    Bytes stored_block;                    ///< given for a match, answered for a new key
    std::vector<xstring> cached_passwords; ///< in: passwords to try; out: those that were typed
    std::uint8_t kind = 0;                 ///< answered; key_kind bits
    std::uint8_t rights = 0;               ///< answered; key_rights bits
    SecretBytes key;                       ///< answered; parameters.hash_size bytes
};

struct DeferredKeyAnswer;

/// An engine's question for a key, and the room for the answer.
struct KeyRequest {
    /// In: an indexed request code, null for "any key", or the kind of material wanted.
    /// Out: an indexed answer code or the kind supplied; null when the user cancelled.
    Guid identifier{};
    xstring prompt_text; ///< what the key is for, usually the file's name
    xstring key_name;    ///< in: a key file to try; out: the key file used
    KeyBlockRecord block;

    /// The rest serves the older engines, which do not use key blocks.
    KeyMaterial material;
    Guid agent_class{};
    bool accepts_yubikeys = true;
    bool accepts_protected_keys = true;
    std::size_t raw_key_size = kBinaryKeySize;          ///< the most that IDENT_BINARY_KEY may supply
    std::function<bool(const xstring&)> test_password;  ///< true when the password opens the file
    const YubikeyKeyRequest* yubikey_request = nullptr; ///< comes with IDENT_YUBIKEY

    /// In: the engine takes the answer to a request for a new key in two halves, and does the work that
    /// needs no key while the slow one runs. A callback that wraps another and reads its answer clears it.
    bool may_defer = false;
    /// Out: the half of the answer that is still to come; `block` and the answer code are filled only by it.
    std::shared_ptr<DeferredKeyAnswer> deferred;
};

/// What is left of an answer once the material is known: making the key from it, which stretches passwords.
struct DeferredKeyAnswer {
    /// Fills the record and returns the answer code. Runs once, on any thread, and touches nothing else.
    std::function<std::uint8_t(KeyBlockRecord&)> build;
    /// Then, in order, on the thread that asked, with the answer code in the identifier: what the callback
    /// does once it has its answer. What they throw is the callback's failure.
    std::vector<std::function<void(KeyRequest&)>> then;
};

/// Runs on the thread that called the engine and reports failure by throwing. Engines call it through
/// CreateStorageKey and MatchStorageKey (keys/storage_key.h).
using KeyCallback = std::function<void(KeyRequest&)>;

} // namespace velkarn
