#include "base/file_system.h"
#include "base/xfile.h"
#include "components/class_ids.h"
#include "keys/key_cache.h"
#include "keys/key_callback_steps.h"
#include "keys/key_prompts.h"
#include "keys/yubikey/dump.h"
#include "keys/yubikey/protected_key.h"
#include "suite/velkarn_error.h"

namespace velkarn::key_callback {
namespace {

using namespace yubikey;

// The older formats keep less room for a password that has a companion.
constexpr int kMaxPasswordWithKeyFile = 253;
constexpr int kMaxPasswordWithYubikey = 251;

bool IsLegacyAgent(const Guid& agent)
{
    return agent == class_id::kFormat3ContainerAgent || agent == class_id::kFormat5ContainerAgent ||
           agent == class_id::kFormat5BackupAgent;
}

KeyMaterial MaterialOfKind(const Guid& kind)
{
    KeyMaterial material;
    material.kind = kind;
    return material;
}

class MaterialRequest {
public:
    MaterialRequest(State& state, const KeyRequest& request)
        : state_(state), preset_(state.policy.preset), request_(request),
          owner_(state.policy.caches.empty() ? std::make_shared<KeyManager>(CreateKeyManager())
                                             : state.policy.caches.back()->Manager()),
          manager_(**owner_)
    {
        owner_->options().SetLegacyFileKeys(IsLegacyAgent(request.agent_class));
    }

    KeyMaterial Answer()
    {
        const Guid& wanted = request_.identifier;
        if (wanted.is_null())
            return AnyKey();
        if (IsPasswordIdent(wanted))
            return Password();
        if (wanted == IDENT_FILE_BASED_KEY)
            return FileBasedKey();
        if (wanted == IDENT_BINARY_KEY)
            return RawBinaryKey();
        if (wanted == IDENT_YUBIKEY)
            return YubikeyKey();
        if (wanted == IDENT_PROTECTED_KEY)
            throw app_error("KeyCallback has been called with IDENT_PROTECTED_KEY.");
        if (wanted == IDENT_YUBIKEY_PASSWORD)
            throw app_error("KeyCallback has been called with IDENT_YUBIKEY_PASSWORD.");
        return NamedKeyFile();
    }

private:
    void RefuseIfStrict(bool wrong_material) const
    {
        if (wrong_material && state_.policy.strict_preset)
            throw velkarn_error("CONSOLAN.ERR_WRONG_KEY_MATERIAL");
    }

    KeyMaterial AnyKey()
    {
        if (preset_.yubikey != YubikeyUse::None)
            return PresetYubikeys();
        if (!preset_.key_file.empty()) {
            LimitPassword(preset_.password, kMaxPasswordWithKeyFile);
            KeyMaterial material = ReadKeyFileMaterial(manager_, preset_.key_file);
            material.password = preset_.password;
            if (!preset_.password.empty())
                material.kind = IDENT_PROTECTED_KEY;
            return material;
        }
        if (!preset_.password.empty()) {
            LimitPassword(preset_.password, kMaxPasswordLength);
            KeyMaterial material = MaterialOfKind(IDENT_PASSWORD);
            material.password = preset_.password;
            return material;
        }
        // A named key exists only as a key block, which an engine that knows them asks for next.
        if (!preset_.key_name.empty() && !state_.policy.strict_preset)
            return {};
        return state_.new_key ? *state_.new_key : AskForAnyKey();
    }

    KeyMaterial AskForAnyKey()
    {
        const PromptFlags flags = GetKeyPromptFlags(true) |
                                  (request_.accepts_yubikeys ? 0 : prompt_flag::kNoYubikeys) |
                                  (request_.accepts_protected_keys ? 0 : prompt_flag::kNoProtectedKeys);
        KeyMaterial material = manager_.AskKey(flags, request_.prompt_text);
        state_.CachePassword(material.password);
        if (state_.policy.one_new_key)
            state_.new_key = material;
        return material;
    }

    KeyMaterial PresetYubikeys() const
    {
        if (!request_.accepts_yubikeys)
            throw velkarn_error("ERR.YUBIKEY_NOT_SUPPORTED");
        KeyMaterial material = MaterialOfKind(IDENT_YUBIKEY);
        if (preset_.yubikey == YubikeyUse::WithPassword) {
            LimitPassword(preset_.password, kMaxPasswordWithYubikey);
            material.kind = IDENT_YUBIKEY_PASSWORD;
            material.password = preset_.password;
        }

        std::vector<YUBIKEY_STORAGE_RECORD> records;
        if (preset_.yubikey_file.empty())
            ThrowYubikeyError(records.emplace_back().ReadFromUsb());
        else
            records = yubikey_dump(preset_.yubikey_file).get_key_records();
        if (records.empty())
            throw velkarn_error("ERR.EMPTY_YUBIKEY_LIST");
        for (const YUBIKEY_STORAGE_RECORD& record : records)
            material.yubikeys.push_back(record.Entry());
        return material;
    }

    KeyMaterial Password()
    {
        const bool lowercase = request_.identifier == IDENT_LOWERCASE_PASSWORD;
        KeyMaterial material = MaterialOfKind(request_.identifier);
        if (!preset_.password.empty()) {
            if (!state_.policy.strict_preset)
                LimitPassword(preset_.password, kMaxPasswordLength);
            material.password = preset_.password.left(kMaxPasswordLength);
        } else if (const std::optional<xstring> cached = FindCachedPassword()) {
            material.password = *cached;
        } else {
            const PromptFlags flags = GetKeyPromptFlags(false) | (lowercase ? prompt_flag::kLowercase : 0);
            material.password = manager_.PromptPassword(flags, request_.prompt_text);
            state_.CachePassword(material.password);
        }
        if (lowercase)
            material.password.make_lower();
        return material;
    }

    std::optional<xstring> FindCachedPassword() const
    {
        for (const xstring& password : state_.CachedPasswords()) {
            if (request_.test_password && request_.test_password(password))
                return password;
        }
        return std::nullopt;
    }

    KeyMaterial FileBasedKey()
    {
        RefuseIfStrict(!preset_.password.empty() || !preset_.key_file.empty());
        KeyMaterial material = MaterialOfKind(IDENT_FILE_BASED_KEY);
        material.key = manager_.AnswerFileKeyRequest();
        return material;
    }

    KeyMaterial RawBinaryKey() const
    {
        if (!state_.policy.raw_binary_keys)
            throw velkarn_error("ERR.RAW_BINARY_KEYS_UNSUPPORTED");
        KeyQuestion question;
        question.subject = request_.prompt_text;
        question.sources = {KeySource::AnyFile};
        question.raw_binary = true;
        const std::optional<KeyChoice> choice = GetKeyPrompts().AskKey(question);
        if (!choice)
            return {};

        KeyMaterial material = MaterialOfKind(IDENT_BINARY_KEY);
        material.key.resize(request_.raw_key_size);
        xfile(choice->file, Access::Read, Disposition::OpenExisting, Share::Read)
            .read_some(material.key.data(), material.key.size());
        return material;
    }

    KeyMaterial YubikeyKey()
    {
        RefuseIfStrict(!preset_.key_file.empty());
        if (!request_.yubikey_request)
            throw app_error("KeyCallback has been called with IDENT_YUBIKEY but without a request.");
        const YubikeyKeyRequest& copies = *request_.yubikey_request;

        if (preset_.yubikey != YubikeyUse::None) {
            const bool strict = state_.policy.strict_preset;
            UnlockedKey unlocked;
            if (preset_.yubikey_file.empty()) {
                unlocked = MatchYubikeyResponse(copies);
                if (strict)
                    ThrowYubikeyError(unlocked.code);
            } else if (strict || FileExists(preset_.yubikey_file)) {
                unlocked = MatchYubikeyKeySet(copies, yubikey_dump(preset_.yubikey_file));
            }
            if (unlocked.code == YubikeyCode::Ok)
                return Unlocked(std::move(unlocked.key), unlocked.second_pair);
            if (strict)
                return MaterialOfKind(IDENT_INVALID_KEY);
        }

        YubikeyAnswer answer = manager_.AnswerYubikeyRequest(copies);
        if (answer.status == YubikeyAnswer::Status::Answered)
            return Unlocked(std::move(answer.key), answer.second_pair);
        return MaterialOfKind(answer.status == YubikeyAnswer::Status::NoMatch ? IDENT_INVALID_KEY : Guid());
    }

    static KeyMaterial Unlocked(SecretBytes key, bool second_pair)
    {
        KeyMaterial material = MaterialOfKind(IDENT_YUBIKEY);
        material.key = std::move(key);
        material.second_pair = second_pair;
        return material;
    }

    KeyMaterial NamedKeyFile()
    {
        const Guid& wanted = request_.identifier;
        if (!preset_.key_file.empty())
            RefuseIfStrict(manager_.IdentifyKeyFile(preset_.key_file) != wanted);
        manager_.PrepareKeyRequest(GetKeyPromptFlags(false) & ~prompt_flag::kNoBinaryKeys, wanted);
        return GetKeyFileMaterial(manager_, wanted);
    }

    State& state_;
    const KeyPreset& preset_;
    const KeyRequest& request_;
    std::shared_ptr<KeyManager> owner_;
    IKeyManager& manager_;
};

} // namespace

void AnswerMaterialRequest(State& state, KeyRequest& request)
{
    request.material = MaterialRequest(state, request).Answer();
    request.identifier = request.material.kind;
    request.key_name = request.material.key_file;
}

} // namespace velkarn::key_callback
