#pragma once

#include "components/key_request.h"

/// How an engine obtains its key. An empty callback asks through the key manager. Every failure is thrown,
/// a cancelled prompt as user_abort. `prompt_text` says what the key is for: usually the file's name.
namespace velkarn {

struct CipherSettings;
struct HashSettings;

KeyParameters MakeKeyParameters(const HashSettings& hash, const CipherSettings& cipher);

/// The answer holds the key, its kind and rights, and the stored block for the file to keep.
KeyBlockRecord CreateStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                                const xstring& prompt_text);

/// The answer holds the key, its kind and its rights. Without a callback, a key from the key server that
/// lacks any of `required_rights` (key_rights bits) lets the search go on with the user's own material.
KeyBlockRecord MatchStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                               ByteView stored_block, const xstring& prompt_text,
                               std::uint8_t required_rights = 0);

} // namespace velkarn
