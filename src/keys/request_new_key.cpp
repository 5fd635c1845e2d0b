#include "keys/complex_keys.h"
#include "keys/key_block.h"
#include "keys/key_manager_access.h"
#include "keys/request_key.h"
#include "keys/server/client.h"
#include "keys/server/hand_over.h"

#include <utility>

namespace velkarn {
namespace {

using namespace passwords;

/// Lets Cellarin's window go again, however the request ends.
struct CellarinDismissal {
    ~CellarinDismissal() { key_server::CellarinActivate({.sticky = false, .show = false}); }
};

PromptFlags NewKeyFlags(std::uint8_t request_code)
{
    using namespace prompt_flag;
    PromptFlags flags = GetKeyPromptFlags(true) | kKeyBlock | kNewKeyBlock | kCellarinKeys;
    if (!(request_code & key_kind::kBinaryKey))
        flags |= kNoBinaryKeys;
    if (!(request_code & key_kind::kYubikey))
        flags |= kNoYubikeys;
    if (!(request_code & key_kind::kComposite))
        flags |= kNoProtectedKeys;
    return flags;
}

KeyMaterial AskForMaterial(IKeyManager& manager, PromptFlags flags, const xstring& prompt_text)
{
    key_server::CellarinActivate({.sticky = false, .show = true});
    KeyMaterial material;
    do {
        material = manager.AskKey(flags, prompt_text);
    } while (material.kind == IDENT_RETRY_REQUEST);
    return material;
}

KeyMaterial GivenMaterial(IKeyManager& manager, const std::vector<xstring>& given_passwords,
                          const xstring& key_file)
{
    KeyMaterial material;
    if (!key_file.empty())
        material = ReadKeyFileMaterial(manager, key_file);
    if (!given_passwords.empty()) {
        material.kind = key_file.empty() ? IDENT_PASSWORD : IDENT_PROTECTED_KEY;
        material.password = given_passwords.front();
    }
    return material;
}

KeyPtr MakeKey(CKeyBlock& block, const KeyMaterial& material)
{
    if (IsPasswordIdent(material.kind))
        return std::make_unique<CPassword>(block, material.password);

    KeyPtr token;
    if (material.kind == IDENT_YUBIKEY || material.kind == IDENT_YUBIKEY_PASSWORD) {
        const YubikeyEntry& entry = material.yubikeys.at(0);
        block.AdoptChallenge(entry.challenge);
        token = std::make_unique<CYubikey>(block, entry.response);
    } else {
        token = std::make_unique<CBinaryKey>(block, material.key);
    }
    if (material.kind != IDENT_PROTECTED_KEY && material.kind != IDENT_YUBIKEY_PASSWORD)
        return token;
    return MakeCompositeKey(block, std::make_unique<CPassword>(block, material.password), std::move(token));
}

} // namespace

std::uint8_t AskKeyMaterialWithCellarin(KeyRequest& request, const KeyRequestContext& context)
{
    KeyBlockRecord& record = request.block;
    const KeyManager manager = CreateKeyManager();
    const PromptFlags flags = NewKeyFlags(KeyIdentCode(request.identifier));
    const auto block = std::make_shared<CKeyBlock>(record.parameters);
    const std::vector<xstring> given_passwords = std::exchange(record.cached_passwords, {});
    const bool given = !given_passwords.empty() || !request.key_name.empty();
    std::optional<KeyMaterial>* const new_key = context.new_key;

    const CellarinDismissal dismissal;
    return AnswerOf([&] {
        const auto material = std::make_shared<KeyMaterial>(
            given                 ? GivenMaterial(*manager, given_passwords, request.key_name)
            : new_key && *new_key ? **new_key
                                  : AskForMaterial(*manager, flags, request.prompt_text));
        // What the request keeps of the material once the key is made from it.
        const auto keep = [given, new_key, material](KeyRequest& answered) {
            if (given || (KeyIdentCode(answered.identifier) & key_answer::kFailed))
                return;
            answered.key_name = material->key_file;
            if (!material->password.empty())
                answered.block.cached_passwords = {material->password};
            if (new_key)
                *new_key = *material;
        };
        if (material->kind == IDENT_CELLARIN_KEY) {
            key_server::Client& server = context.server ? *context.server : key_server::ProgramClient();
            request.identifier = IndexedKeyIdent(server.FetchKeyByReference(record, material->reference));
        } else if (request.may_defer) {
            request.deferred = std::make_shared<DeferredKeyAnswer>();
            request.deferred->build = [block, material](KeyBlockRecord& answer) {
                return AnswerOf([&] {
                    block->AddKey(MakeKey(*block, *material));
                    return block->Answer(answer);
                });
            };
            request.deferred->then.push_back(keep);
            return key_answer::kCancelled; // The answer comes with the key.
        } else {
            block->AddKey(MakeKey(*block, *material));
            request.identifier = IndexedKeyIdent(block->Answer(record));
        }
        keep(request);
        return KeyIdentCode(request.identifier);
    });
}

} // namespace velkarn
