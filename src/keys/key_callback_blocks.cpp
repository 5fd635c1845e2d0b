#include "keys/complex_keys.h"
#include "keys/key_block.h"
#include "keys/key_callback_steps.h"
#include "keys/key_manager_access.h"
#include "keys/key_prompts.h"
#include "keys/request_key.h"
#include "keys/server/client.h"
#include "keys/yubikey/responders.h"
#include "suite/velkarn_error.h"

namespace velkarn::key_callback {
namespace {

using namespace passwords;

[[noreturn]] void ThrowWrongKey()
{
    throw velkarn_error("ERR.WRONG_PASSWORD_KEY");
}

/// Where nobody can be asked, a key that was to come from Cellarin by name says what was missing.
[[noreturn]] void ThrowKeyNotServed(const xstring& key_name)
{
    if (!key_server::IsCellarinRunning())
        throw velkarn_error::formatted("ERR.NAMED_KEY_NO_CELLARIN", key_name);
    throw velkarn_error::formatted("ERR.NAMED_KEY_NOT_SERVED", key_name);
}

KeyPtr WithPassword(CKeyBlock& block, KeyPtr token, const xstring& password)
{
    return MakeCompositeKey(block, std::move(token), std::make_unique<CPassword>(block, password));
}

/// One response for each YubiKey that is to open the new file.
std::vector<SecretBytes> PresetResponses(const KeyPreset& preset, const YubikeyChallenge& challenge)
{
    if (preset.yubikey_file.empty()) {
        yubikey::YubikeyResponse response = yubikey::YubikeyPromptCallback(challenge);
        yubikey::ThrowYubikeyError(response.code);
        return {std::move(response.bytes)};
    }
    return yubikey::ResponsesFromFile(preset.yubikey_file, challenge);
}

std::uint8_t CreateFromYubikeys(const KeyPreset& preset, KeyRequest& request)
{
    CKeyBlock block(request.block.parameters);
    if (!(KeyIdentCode(request.identifier) & key_kind::kYubikey))
        throw velkarn_error("ERR.YUBIKEY_NOT_SUPPORTED");
    for (const SecretBytes& response : PresetResponses(preset, block.Challenge())) {
        KeyPtr key = std::make_unique<CYubikey>(block, response);
        if (preset.yubikey == YubikeyUse::WithPassword)
            key = WithPassword(block, std::move(key), preset.password);
        block.AddKey(std::move(key));
    }
    return block.Answer(request.block);
}

/// The preset outlives the answer in `state`, so the material is read from there.
std::uint8_t CreateFromPreset(const std::shared_ptr<const State>& state, KeyRequest& request)
{
    const KeyPreset& preset = state->policy.preset;
    if (preset.yubikey != YubikeyUse::None)
        return CreateFromYubikeys(preset, request);

    const auto block = std::make_shared<CKeyBlock>(request.block.parameters);
    std::shared_ptr<const SecretBytes> key_file;
    if (!preset.key_file.empty()) {
        key_file = std::make_shared<const SecretBytes>(
            ReadKeyFileMaterial(*CreateKeyManager(), preset.key_file).key);
        request.key_name = preset.key_file;
    }
    const auto build = [state, block, key_file](KeyBlockRecord& record) {
        const xstring& password = state->policy.preset.password;
        if (!key_file)
            block->AddKey(std::make_unique<CPassword>(*block, password));
        else if (password.empty())
            block->AddKey(std::make_unique<CBinaryKey>(*block, *key_file));
        else
            block->AddKey(WithPassword(*block, std::make_unique<CBinaryKey>(*block, *key_file), password));
        return block->Answer(record);
    };
    if (!request.may_defer)
        return build(request.block);
    request.deferred = std::make_shared<DeferredKeyAnswer>();
    request.deferred->build = build;
    return key_answer::kCancelled; // The answer comes with the key.
}

std::uint8_t Create(const std::shared_ptr<State>& state_pointer, KeyRequest& request)
{
    State& state = *state_pointer;
    const KeyPreset& preset = state.policy.preset;
    if (preset.yubikey != YubikeyUse::None || !preset.key_file.empty() || !preset.password.empty())
        return CreateFromPreset(state_pointer, request);
    if (!preset.key_name.empty()) {
        const std::uint8_t answer = key_server::CellarinFetchKeyByName(request.block, preset.key_name);
        if (!(answer & key_answer::kFailed))
            return answer;
    }
    // Whatever an earlier request left here would become the key without a question.
    request.block.cached_passwords.clear();
    request.key_name.clear();
    try {
        return RequestKeyMaterial(request, {.new_key = state.policy.one_new_key ? &state.new_key : nullptr});
    } catch (const nobody_to_ask&) {
        if (!preset.key_name.empty())
            ThrowKeyNotServed(preset.key_name);
        throw;
    }
}

std::uint8_t MatchWithYubikey(const KeyPolicy& policy, KeyRequest& request)
{
    const KeyPreset& preset = policy.preset;
    CKeyBlock block(request.block.parameters);
    block.LoadKey(request.block.stored_block);
    CKey& root = block.root();
    if (!(root.GetMissingKinds() & key_kind::kYubikey))
        ThrowWrongKey();

    if (preset.yubikey == YubikeyUse::WithPassword) {
        if (root.GetMissingKinds() & key_kind::kPassword) {
            const xstring password =
                preset.password.empty()
                    ? CreateKeyManager()->PromptPassword(GetKeyPromptFlags(false), request.prompt_text)
                    : preset.password;
            if (root.MatchPassword(password) & kNoMatch)
                ThrowWrongKey();
        } else if (policy.strict_preset) {
            ThrowWrongKey();
        }
    }

    if (!preset.yubikey_file.empty()) {
        for (const SecretBytes& response :
             yubikey::ResponsesFromFile(preset.yubikey_file, block.Challenge())) {
            if (!root.IsDefined())
                root.MatchYubikey([&](const YubikeyChallenge&) { return response; });
        }
    } else {
        // "Wrong key" would send the user looking for another password.
        yubikey::ThrowYubikeyError(yubikey::YubikeyPresent());
        root.MatchYubikey(yubikey::DeviceResponder());
    }
    if (!root.IsDefined())
        ThrowWrongKey();
    return block.Answer(request.block);
}

std::uint8_t Match(const State& state, KeyRequest& request)
{
    if (state.policy.ask_user)
        return RequestKeyMaterial(request,
                                  {.ask_user = true, .required_rights = state.policy.required_rights});
    const KeyPreset& preset = state.policy.preset;
    if (preset.yubikey != YubikeyUse::None)
        return MatchWithYubikey(state.policy, request);

    std::vector<xstring>& passwords = request.block.cached_passwords;
    passwords = state.CachedPasswords();
    if (!preset.password.empty())
        passwords.insert(passwords.begin(), preset.password);
    if (!preset.key_file.empty())
        request.key_name = preset.key_file;
    try {
        return RequestKeyMaterial(request, {.required_rights = state.policy.required_rights});
    } catch (const nobody_to_ask&) {
        // In an unattended run, what matters is why anybody had to be asked.
        if (!preset.key_file.empty())
            ReadKeyFileMaterial(*CreateKeyManager(), preset.key_file);
        if (!preset.password.empty() || !preset.key_file.empty())
            ThrowWrongKey();
        if (!preset.key_name.empty())
            ThrowKeyNotServed(preset.key_name);
        throw;
    }
}

} // namespace

void AnswerKeyBlockRequest(const std::shared_ptr<State>& state, KeyRequest& request)
{
    LimitPassword(state->policy.preset.password, kMaxPasswordLength);
    const bool matching = KeyIdentCode(request.identifier) == key_request::kMatch;
    // Only a new key may come later.
    if (matching)
        request.may_defer = false;
    const std::uint8_t answer = matching ? Match(*state, request) : Create(state, request);
    if (!request.deferred)
        request.identifier = IndexedKeyIdent(answer);
    AndThen(request, [state, matching](KeyRequest& answered) {
        RequireKeyAnswer(KeyIdentCode(answered.identifier));
        for (const xstring& password : answered.block.cached_passwords)
            state->CachePassword(password);
        answered.block.cached_passwords.clear();

        const std::uint8_t required = matching ? state->policy.required_rights : key_rights::kCreate;
        if ((answered.block.rights & required) != required)
            throw velkarn_error("ERR.KEY_RIGHTS");
    });
}

} // namespace velkarn::key_callback
