#include "engines/key_manager/key_manager_engine.h"

#include "base/path.h"
#include "base/xfile.h"
#include "components/algorithms.h"
#include "components/key_identifiers.h"
#include "engines/key_manager/ask_yubikey.h"
#include "engines/key_manager/drive_scan.h"
#include "keys/key_file.h"
#include "keys/key_manager_access.h"
#include "keys/key_prompts.h"
#include "suite/shred_decision.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <map>

namespace velkarn {
namespace {

using namespace prompt_flag;

constexpr const char* kComponentName = "Key Manager";
constexpr std::size_t kFileBasedKeySize = 64;
constexpr std::size_t kReadChunkSize = 0x10000;

std::vector<KeySource> AllowedSources(PromptFlags flags)
{
    const bool together = !(flags & kNoProtectedKeys);
    std::vector sources = {KeySource::Password};
    if (!(flags & kNoBinaryKeys)) {
        sources.push_back(KeySource::KeyFile);
        if (together)
            sources.push_back(KeySource::PasswordAndKeyFile);
    }
    if (!(flags & kNoYubikeys)) {
        sources.push_back(KeySource::Yubikey);
        if (together)
            sources.push_back(KeySource::PasswordAndYubikey);
    }
    return sources;
}

KeyChoice Ask(const KeyQuestion& question)
{
    std::optional<KeyChoice> choice = GetKeyPrompts().AskKey(question);
    if (!choice)
        throw user_abort();
    if (question.ignores_case)
        choice->password.make_lower();
    return std::move(*choice);
}

SecretBytes DigestOf(xfile& file)
{
    const ComponentPtr component = CreateHashFunction({.class_id = class_id::kSha512});
    if (!component)
        throw velkarn_error("ERR.HASH_FUNCTION_NOT_INSTALLED");
    auto& hash = component->As<IHashFunction>();
    hash.Init();
    SecretBytes chunk(kReadChunkSize);
    while (const std::size_t count = file.read_some(chunk.data(), chunk.size()))
        hash.Update(ByteView(chunk).first(count));
    return hash.Final();
}

class KeyManagerComponent final : public IVelkarnComponent, public IKeyManager, public IKeyManagerOptions {
public:
    ComponentKind GetKind() const override { return ComponentKind::KeyManager; }
    Guid GetClassId() const override { return class_id::kKeyManager; }
    xstring GetName() const override { return kComponentName; }

    void SetLegacyFileKeys(bool legacy) override { legacy_file_keys_ = legacy; }
    void SetDefaultKeyFile(const xstring& path) override { default_key_file_ = path; }

    xstring PromptPassword(PromptFlags flags, const xstring& prompt_text) override
    {
        return Ask(Question(flags & ~kCellarinKeys, prompt_text, {KeySource::Password})).password;
    }

    KeyMaterial AskKey(PromptFlags flags, const xstring& prompt_text) override
    {
        const KeyChoice choice = Ask(Question(flags, prompt_text, AllowedSources(flags)));
        if (choice.retry)
            return {.kind = IDENT_RETRY_REQUEST};
        if (choice.reference)
            return {.kind = IDENT_CELLARIN_KEY, .reference = *choice.reference};

        const bool with_password = NeedsPassword(choice.source);
        KeyMaterial material{.kind = flags & kLowercase ? IDENT_LOWERCASE_PASSWORD : IDENT_PASSWORD};
        if (NeedsFile(choice.source)) {
            material = ReadKeyFileMaterial(*this, choice.file);
            if (with_password)
                material.kind = IDENT_PROTECTED_KEY;
        } else if (NeedsYubikey(choice.source)) {
            material.kind = with_password ? IDENT_YUBIKEY_PASSWORD : IDENT_YUBIKEY;
            // An existing key brings its own challenge, which only the caller knows.
            if (!(flags & kExistingKey))
                material.yubikeys = {EnrolYubikey(flags & kKeyBlock)};
        }
        if (with_password)
            material.password = choice.password;
        return material;
    }

    Guid ChooseKeyFile(PromptFlags flags, const xstring& prompt_text) override
    {
        KeyQuestion question = Question(flags & ~kCellarinKeys, prompt_text, {KeySource::KeyFile});
        // A new file cannot open a stored key block, but it is welcome in the key database.
        question.may_create_key_file = question.new_key || !(flags & kKeyBlock);
        const std::optional<KeyChoice> choice = GetKeyPrompts().AskKey(question);
        return choice ? ReadKeyFileMaterial(*this, choice->file).kind : Guid();
    }

    void PrepareKeyRequest(PromptFlags flags, const Guid& identifier) override
    {
        if (HasKey(identifier))
            return;
        const KeyQuestion question =
            Question((flags | kExistingKey) & ~kCellarinKeys, {}, {KeySource::KeyFile});
        for (const xstring& path : question.key_files) {
            if (IdentifyKeyFile(path) == identifier)
                return;
        }
        while (IdentifyKeyFile(Ask(question).file) != identifier)
            ShowWrongKeyBox();
    }

    SecretBytes AnswerFileKeyRequest() override
    {
        xfile file(Ask({.sources = {KeySource::AnyFile}}).file, Access::Read, Disposition::OpenExisting,
                   Share::Read);
        if (!legacy_file_keys_)
            return DigestOf(file);
        SecretBytes key(kFileBasedKeySize);
        file.read_some(key.data(), key.size());
        return key;
    }

    YubikeyAnswer AnswerYubikeyRequest(const YubikeyKeyRequest& request) override
    {
        return UnlockWithYubikey(request);
    }

    Guid IdentifyKeyFile(const xstring& path) override
    {
        std::optional<KeyFile> key = LoadKeyFile(path);
        if (!key)
            return IDENT_INVALID_KEY;
        const Guid identifier = key->identifier;
        known_[identifier] = {path, std::move(*key)};
        return identifier;
    }

    std::vector<Guid> ScanForKeyFiles(PromptFlags flags) override
    {
        std::vector<Guid> found;
        for (const xstring& path : KeyFilesAtHand(flags)) {
            if (const Guid identifier = IdentifyKeyFile(path); identifier != IDENT_INVALID_KEY)
                found.push_back(identifier);
        }
        return found;
    }

    bool HasKey(const Guid& identifier) const override { return known_.contains(identifier); }
    SecretBytes ReadKeyMaterial(const Guid& identifier) const override
    {
        const KnownKey& known = Find(identifier);
        SpareKeyFile(known.path);
        return known.key.material;
    }
    std::uint64_t GetKeyAttribute(const Guid& identifier) const override
    {
        return Find(identifier).key.attribute;
    }
    xstring GetKeyName(const Guid& identifier) const override { return Find(identifier).path; }

    xstring GetSuggestedName(const Guid& identifier) const override
    {
        const KnownKey& known = Find(identifier);
        return known.key.name.empty() ? GetFileBaseName(known.path) : known.key.name;
    }

    void ForgetKeys() override { known_.clear(); }

private:
    struct KnownKey {
        xstring path;
        KeyFile key;
    };

    const KnownKey& Find(const Guid& identifier) const
    {
        const auto found = known_.find(identifier);
        if (found == known_.end())
            throw velkarn_error("KM.ERR_NOT_KEY_FILE");
        return found->second;
    }

    std::vector<xstring> KeyFilesAtHand(PromptFlags flags) const
    {
        std::vector<xstring> paths;
        if (!(flags & kNoDriveScan))
            paths = FindKeyFilesOnDrives(flags);
        if (!(flags & kNoDefaultKey) && !default_key_file_.empty()) {
            std::erase(paths, default_key_file_);
            paths.insert(paths.begin(), default_key_file_);
        }
        return paths;
    }

    KeyQuestion Question(PromptFlags flags, const xstring& subject, std::vector<KeySource> sources) const
    {
        const bool new_key = !(flags & kExistingKey);
        KeyQuestion question{.subject = subject,
                             .sources = std::move(sources),
                             .new_key = new_key,
                             .always_reenter = (flags & kForceReenter) != 0,
                             .ignores_case = (flags & kLowercase) != 0,
                             .accepts_references = (flags & kCellarinKeys) != 0,
                             .may_create_key_file = new_key};
        if (flags & (kPasswordShown | kPasswordHidden))
            question.password_shown = (flags & kPasswordShown) != 0;
        if (std::ranges::any_of(question.sources, NeedsFile))
            question.key_files = KeyFilesAtHand(flags);
        return question;
    }

    xstring default_key_file_;
    bool legacy_file_keys_ = false;
    std::map<Guid, KnownKey> known_;
};

} // namespace

void RegisterKeyManager()
{
    RegisterComponent({class_id::kKeyManager, ComponentKind::KeyManager, kComponentName,
                       [] { return std::make_unique<KeyManagerComponent>(); }});
}

} // namespace velkarn
