#include "keys/storage_key.h"

#include "base/error.h"
#include "components/algorithms.h"
#include "keys/request_key.h"

namespace velkarn {
namespace {

KeyBlockRecord ObtainKey(const KeyCallback& callback, std::uint8_t code, const KeyParameters& parameters,
                         ByteView stored_block, const xstring& prompt_text, std::uint8_t required_rights = 0)
{
    KeyRequest request;
    request.identifier = IndexedKeyIdent(code);
    request.prompt_text = prompt_text;
    request.block.parameters = parameters;
    request.block.stored_block = ToBytes(stored_block);
    if (callback)
        callback(request);
    else
        RequestKeyMaterial(request, {.required_rights = required_rights});
    RequireKeyAnswer(KeyIdentCode(request.identifier));

    KeyBlockRecord& record = request.block;
    if (record.key.size() != parameters.hash_size || record.stored_block.empty())
        throw app_error("The key callback has supplied no key.");
    record.kind = KeyIdentCode(request.identifier);
    record.cached_passwords.clear();
    return std::move(record);
}

} // namespace

KeyParameters MakeKeyParameters(const HashSettings& hash, const CipherSettings& cipher)
{
    return {.hash_class = hash.class_id,
            .hash_size = hash.size,
            .hash_passes = hash.passes,
            .hash_scheme = hash.scheme,
            .cipher_class = cipher.class_id,
            .cipher_key_size = cipher.key_size,
            .cipher_block_size = cipher.block_size,
            .cipher_rounds = cipher.rounds,
            .cipher_scheme = cipher.scheme};
}

KeyBlockRecord CreateStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                                const xstring& prompt_text)
{
    return ObtainKey(callback, key_request::kCreateAny, parameters, {}, prompt_text);
}

KeyBlockRecord MatchStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                               ByteView stored_block, const xstring& prompt_text,
                               std::uint8_t required_rights)
{
    return ObtainKey(callback, key_request::kMatch, parameters, stored_block, prompt_text, required_rights);
}

} // namespace velkarn
