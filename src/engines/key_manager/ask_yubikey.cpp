#include "engines/key_manager/ask_yubikey.h"

#include "keys/key_block.h"
#include "keys/key_prompts.h"
#include "keys/random_bytes.h"
#include "keys/yubikey/protected_key.h"
#include "suite/catalogue.h"
#include "suite/prompts.h"

namespace velkarn {
namespace {

using namespace yubikey;

/// Repeats the attempt until it gives Ok or WrongKey.
void Persist(const std::function<YubikeyCode()>& attempt)
{
    for (;;) {
        if (YubikeyPresent() == YubikeyCode::Ok) {
            const YubikeyCode code = attempt();
            if (code == YubikeyCode::Ok || code == YubikeyCode::WrongKey)
                return;
            GetPrompts().ShowMessage(LookupMessage("KM.TITLE"), YubikeyErrorText(code), Severity::Error);
        }
        AskToInsertYubikey();
    }
}

} // namespace

YubikeyEntry EnrolYubikey(bool for_key_block)
{
    YubikeyEntry entry;
    Persist([&] {
        if (for_key_block) {
            FillRandomBytes(MutableBytes(entry.challenge).first(sizeof(passwords::CKeyBlock::Salt)));
            YubikeyResponse response = YubikeyPromptCallback(entry.challenge);
            entry.response = std::move(response.bytes);
            return response.code;
        }
        YUBIKEY_STORAGE_RECORD record;
        const YubikeyCode code = record.ReadFromUsb();
        entry = record.Entry();
        return code;
    });
    return entry;
}

YubikeyAnswer UnlockWithYubikey(const YubikeyKeyRequest& request)
{
    UnlockedKey unlocked;
    try {
        Persist([&] {
            unlocked = MatchYubikeyResponse(request);
            return unlocked.code;
        });
    } catch (const user_abort&) {
        return {.status = YubikeyAnswer::Status::Cancelled};
    }
    if (unlocked.code != YubikeyCode::Ok)
        return {.status = YubikeyAnswer::Status::NoMatch};
    return {YubikeyAnswer::Status::Answered, std::move(unlocked.key), unlocked.second_pair};
}

} // namespace velkarn
