#include "keys/storage_key.h"

#include "base/error.h"
#include "components/algorithms.h"
#include "keys/request_key.h"

#include <utility>

namespace velkarn {
namespace {

KeyRequest MakeRequest(std::uint8_t code, const KeyParameters& parameters, ByteView stored_block,
                       const xstring& prompt_text)
{
    KeyRequest request;
    request.identifier = IndexedKeyIdent(code);
    request.prompt_text = prompt_text;
    request.block.parameters = parameters;
    request.block.stored_block = ToBytes(stored_block);
    return request;
}

void Ask(const KeyCallback& callback, KeyRequest& request, std::uint8_t required_rights = 0)
{
    if (callback)
        callback(request);
    else
        RequestKeyMaterial(request, {.required_rights = required_rights});
    AndThen(request, [key_size = request.block.parameters.hash_size](KeyRequest& answered) {
        RequireKeyAnswer(KeyIdentCode(answered.identifier));
        KeyBlockRecord& record = answered.block;
        if (record.key.size() != key_size || record.stored_block.empty())
            throw app_error("The key callback has supplied no key.");
        record.kind = KeyIdentCode(answered.identifier);
        record.cached_passwords.clear();
    });
}

} // namespace

PendingStorageKey::PendingStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                                     const xstring& prompt_text)
    : request_(MakeRequest(key_request::kCreateAny, parameters, {}, prompt_text))
{
    request_.may_defer = true;
    Ask(callback, request_);
    if (!request_.deferred || !request_.deferred->build) {
        made_ = true;
        return;
    }
    try {
        maker_ = std::thread([this] { Make(); });
    } catch (const std::system_error&) {
        // With no thread to spare, the key is the same, only sooner.
        Make();
    }
}

PendingStorageKey::~PendingStorageKey()
{
    if (maker_.joinable())
        maker_.join();
}

void PendingStorageKey::Make() noexcept
{
    try {
        answer_ = request_.deferred->build(request_.block);
    } catch (...) {
        failure_ = std::current_exception();
    }
    // What it holds of the material goes now.
    request_.deferred->build = nullptr;
    made_.store(true, std::memory_order_release);
}

KeyBlockRecord PendingStorageKey::Take()
{
    if (maker_.joinable())
        maker_.join();
    if (const std::shared_ptr<DeferredKeyAnswer> deferred = std::exchange(request_.deferred, nullptr)) {
        if (failure_)
            std::rethrow_exception(failure_);
        request_.identifier = IndexedKeyIdent(answer_);
        for (const auto& then : deferred->then)
            then(request_);
    }
    return std::move(request_.block);
}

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
    KeyRequest request = MakeRequest(key_request::kCreateAny, parameters, {}, prompt_text);
    Ask(callback, request);
    return std::move(request.block);
}

KeyBlockRecord MatchStorageKey(const KeyCallback& callback, const KeyParameters& parameters,
                               ByteView stored_block, const xstring& prompt_text,
                               std::uint8_t required_rights)
{
    KeyRequest request = MakeRequest(key_request::kMatch, parameters, stored_block, prompt_text);
    Ask(callback, request, required_rights);
    return std::move(request.block);
}

} // namespace velkarn
