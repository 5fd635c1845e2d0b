#pragma once

#include "base/guid.h"
#include "components/key_material.h"

#include <optional>

namespace velkarn {

inline constexpr const char* kKeyFileExtension = "kf";

/// On disk: the key manager's class, the identifier, the material, then the attribute and the name unless the
/// attribute is kNoAttribute, and an MD5 of it all.
struct KeyFile {
    static constexpr std::uint64_t kNoAttribute = ~std::uint64_t{0};

    Guid identifier;
    SecretBytes material; ///< kBinaryKeySize bytes.
    /// When the key was made, in seconds since 1970; 0 when that is unknown.
    std::uint64_t attribute = kNoAttribute;
    xstring name;
};

SecretBytes SerializeKeyFile(const KeyFile& key);
/// Nothing when the bytes are not a whole key file.
std::optional<KeyFile> ParseKeyFile(ByteView bytes);

/// Nothing when the file is missing, unreadable or not a key file.
std::optional<KeyFile> LoadKeyFile(const xstring& path);
/// Private to the user and on disk when this returns. Never replaces a file: that might be the only key to
/// something.
void SaveKeyFile(const xstring& path, const KeyFile& key);
/// Saves a new random key, named after the file.
void CreateKeyFile(const xstring& path);

} // namespace velkarn
