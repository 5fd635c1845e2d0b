#pragma once

#include "keys/key_callback.h"

#include <memory>
#include <optional>

/// The inside of MakeKeyCallback.
namespace velkarn::key_callback {

struct State {
    KeyPolicy policy;
    std::optional<KeyMaterial> new_key;

    std::vector<xstring> CachedPasswords() const;
    void CachePassword(const xstring& password) const;
};

/// Holds on to the state while a new key is being made (KeyRequest::may_defer).
void AnswerKeyBlockRequest(const std::shared_ptr<State>& state, KeyRequest& request);
/// The requests of the older engines, which name a kind of material.
void AnswerMaterialRequest(State& state, KeyRequest& request);

/// Throws "ERR.PASSWORD_TOO_LONG".
void LimitPassword(const xstring& password, int max_length);

} // namespace velkarn::key_callback
