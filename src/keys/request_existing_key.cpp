#include "keys/key_block.h"
#include "keys/key_manager_access.h"
#include "keys/key_prompts.h"
#include "keys/request_key.h"
#include "keys/server/client.h"
#include "keys/yubikey/responders.h"
#include "suite/velkarn_error.h"

#include <set>
#include <utility>

namespace velkarn {
namespace {

using namespace passwords;

/// Takes the server's answer only when it is a key with every right that is needed; otherwise the record is
/// as it was, so that other material can be tried.
bool TakeServedKey(KeyRequest& request, key_server::Client& server, std::uint8_t required_rights,
                   std::uint8_t& answer)
{
    KeyBlockRecord served = request.block;
    answer = server.MatchKey(served);
    if (answer & key_answer::kFailed)
        return false;
    if ((served.rights & required_rights) != required_rights)
        return false;
    request.block = std::move(served);
    return true;
}

/// The search for the material that opens one stored key block.
class KeySearch {
public:
    KeySearch(KeyRequest& request, key_server::Client& server, std::uint8_t required_rights)
        : request_(request), server_(server), required_rights_(required_rights),
          block_(request.block.parameters)
    {
        block_.LoadKey(request.block.stored_block);
    }

    std::uint8_t Run(const std::vector<xstring>& cached_passwords)
    {
        TryWhatIsAtHand(cached_passwords);
        return Ask();
    }

    std::uint8_t Ask()
    {
        return AnswerOf([&] { return AskUser(); });
    }

    /// Where only the user may answer, a YubiKey left plugged in is used only once the user has chosen it.
    std::uint8_t AskOnly()
    {
        user_only_ = true;
        return Ask();
    }

private:
    bool Misses(std::uint8_t kind) const { return block_.root().GetMissingKinds() & kind; }

    /// A group that is open may still gain rights from another of its alternatives.
    bool CouldUse(std::uint8_t kind) const
    {
        return Misses(kind) && !(block_.root().IsDefined() && block_.GetRights() == key_rights::kAll);
    }

    MatchResult OfferKeyFile(const Guid& identifier)
    {
        return block_.root().MatchBinaryKey(manager_->ReadKeyMaterial(identifier));
    }

    void TryWhatIsAtHand(const std::vector<xstring>& cached_passwords)
    {
        for (const xstring& password : cached_passwords) {
            if (CouldUse(key_kind::kPassword))
                block_.root().MatchPassword(password);
        }
        if (CouldUse(key_kind::kBinaryKey) && !request_.key_name.empty()) {
            if (const Guid identifier = manager_->IdentifyKeyFile(request_.key_name);
                identifier != IDENT_INVALID_KEY)
                OfferKeyFile(identifier);
        }
        // The default key file and the drive scan each follow their own option, and the file comes first, so
        // that the drives are searched only when it does not open the block.
        using prompt_flag::kNoDefaultKey, prompt_flag::kNoDriveScan;
        for (const auto& [source, others] :
             {std::pair{kNoDefaultKey, kNoDriveScan}, {kNoDriveScan, kNoDefaultKey}}) {
            if (!CouldUse(key_kind::kBinaryKey) || (flags_ & source))
                continue;
            for (const Guid& identifier : manager_->ScanForKeyFiles(flags_ | others)) {
                if (CouldUse(key_kind::kBinaryKey))
                    OfferKeyFile(identifier);
            }
        }
        if (CouldUse(key_kind::kYubikey) && yubikey::YubikeyPresent() == yubikey::YubikeyCode::Ok)
            block_.root().MatchYubikey(yubikey::DeviceResponder());
    }

    std::uint8_t AskUser()
    {
        while (!block_.root().IsDefined()) {
            if (Misses(key_kind::kPassword) || (user_only_ && Misses(key_kind::kYubikey))) {
                const KeyMaterial material = manager_->AskKey(DialogFlags(), request_.prompt_text);
                std::uint8_t answer = 0;
                if (material.kind != IDENT_CELLARIN_KEY && material.kind != IDENT_RETRY_REQUEST)
                    Offer(material);
                else if (TakeServedKey(request_, server_, required_rights_, answer))
                    return answer;
                else if (!(answer & key_answer::kFailed))
                    ShowKeyRightsBox();
            } else if (Misses(key_kind::kBinaryKey)) {
                const Guid identifier = manager_->ChooseKeyFile(DialogFlags(), request_.prompt_text);
                if (identifier.is_null())
                    return key_answer::kCancelled;
                Report(OfferKeyFile(identifier));
            } else if (!OfferYubikey()) {
                AskToInsertYubikey();
            }
        }
        request_.block.cached_passwords.assign(typed_.begin(), typed_.end());
        return block_.Answer(request_.block);
    }

    PromptFlags DialogFlags() const
    {
        PromptFlags flags = flags_ | prompt_flag::kNoProtectedKeys |
                            (Misses(key_kind::kBinaryKey) ? 0 : prompt_flag::kNoBinaryKeys) |
                            (Misses(key_kind::kYubikey) ? 0 : prompt_flag::kNoYubikeys);
        // The dialog is then the only way to the YubiKey, whatever the options offer.
        if (user_only_ && Misses(key_kind::kYubikey))
            flags &= ~prompt_flag::kNoYubikeys;
        return flags;
    }

    void Offer(const KeyMaterial& material)
    {
        if (IsPasswordIdent(material.kind)) {
            typed_.insert(material.password);
            Report(block_.root().MatchPassword(material.password));
        } else if (material.kind == IDENT_YUBIKEY) {
            if (yubikey::YubikeyPresent() != yubikey::YubikeyCode::Ok)
                AskToInsertYubikey();
            OfferYubikey();
        } else if (material.kind != IDENT_PROTECTED_KEY) {
            Report(block_.root().MatchBinaryKey(material.key));
        }
    }

    /// False when there is no YubiKey, or a wrong one.
    bool OfferYubikey()
    {
        return yubikey::YubikeyPresent() == yubikey::YubikeyCode::Ok &&
               Report(block_.root().MatchYubikey(yubikey::DeviceResponder()));
    }

    static bool Report(MatchResult result)
    {
        if (result & kNoMatch)
            ShowWrongKeyBox();
        return !(result & kNoMatch);
    }

    KeyRequest& request_;
    key_server::Client& server_;
    const std::uint8_t required_rights_;
    CKeyBlock block_;
    KeyManager manager_ = CreateKeyManager();
    PromptFlags flags_ = GetKeyPromptFlags(false) | prompt_flag::kKeyBlock | prompt_flag::kCellarinKeys;
    std::set<xstring> typed_;
    bool user_only_ = false;
};

} // namespace

std::uint8_t AskKeyMaterial(KeyRequest& request, const KeyRequestContext& context)
{
    key_server::Client& server = context.server ? *context.server : key_server::ProgramClient();
    if (context.ask_user) {
        request.block.cached_passwords.clear();
        return KeySearch(request, server, context.required_rights).AskOnly();
    }
    // A key from the server leaves the passwords at hand for the next request.
    std::uint8_t served = 0;
    if (TakeServedKey(request, server, context.required_rights, served))
        return served;
    const std::vector<xstring> cached_passwords = std::exchange(request.block.cached_passwords, {});
    try {
        return KeySearch(request, server, context.required_rights).Run(cached_passwords);
    } catch (const nobody_to_ask&) {
        // With nothing else to try, the key that did open the file says most about what is wrong.
        if (!(served & key_answer::kFailed) && cached_passwords.empty() && request.key_name.empty())
            throw velkarn_error("ERR.KEY_RIGHTS");
        throw;
    }
}

} // namespace velkarn
