#include "keys/key_callback.h"

#include "keys/key_cache.h"
#include "keys/key_callback_steps.h"
#include "suite/velkarn_error.h"

namespace velkarn {
namespace key_callback {

std::vector<xstring> State::CachedPasswords() const
{
    std::vector<xstring> passwords;
    for (const KeyCache* cache : policy.caches) {
        for (xstring& password : cache->Passwords())
            passwords.push_back(std::move(password));
    }
    return passwords;
}

void State::CachePassword(const xstring& password) const
{
    for (KeyCache* cache : policy.caches)
        cache->AddPassword(password);
}

void LimitPassword(const xstring& password, int max_length)
{
    if (password.length() > max_length)
        throw velkarn_error("ERR.PASSWORD_TOO_LONG");
}

} // namespace key_callback

KeyCallback MakeKeyCallback(KeyPolicy policy)
{
    const auto state = std::make_shared<key_callback::State>();
    state->policy = std::move(policy);
    return [state](KeyRequest& request) {
        if (!state->policy.prompt_text.empty())
            request.prompt_text = state->policy.prompt_text;
        if (IsIndexedKeyIdent(request.identifier))
            AnswerKeyBlockRequest(state, request);
        else
            AnswerMaterialRequest(*state, request);
    };
}

} // namespace velkarn
