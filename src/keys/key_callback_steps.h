#pragma once

#include "keys/key_callback.h"

#include <optional>

/// The inside of MakeKeyCallback.
namespace velkarn::key_callback {

struct State {
    KeyPolicy policy;
    std::optional<KeyMaterial> new_key;

    std::vector<xstring> CachedPasswords() const;
    void CachePassword(const xstring& password) const;
};

void AnswerKeyBlockRequest(State& state, KeyRequest& request);
/// The requests of the older engines, which name a kind of material.
void AnswerMaterialRequest(State& state, KeyRequest& request);

/// Throws "ERR.PASSWORD_TOO_LONG".
void LimitPassword(const xstring& password, int max_length);

} // namespace velkarn::key_callback
