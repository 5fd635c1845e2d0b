#include "keys/yubikey/responders.h"

#include "keys/yubikey/dump.h"
#include "keys/yubikey/hmac_calculator.h"
#include "keys/yubikey/personalization_log.h"
#include "suite/shred_decision.h"
#include "suite/velkarn_error.h"

namespace velkarn::yubikey {

passwords::YubikeyResponder DeviceResponder()
{
    return [answers = std::map<YubikeyChallenge, YubikeyResponse>()](
               const YubikeyChallenge& challenge) mutable -> std::optional<SecretBytes> {
        const auto [answer, is_new] = answers.try_emplace(challenge);
        if (is_new)
            answer->second = YubikeyPromptCallback(challenge);
        if (answer->second.code != YubikeyCode::Ok)
            return std::nullopt;
        return answer->second.bytes;
    };
}

std::vector<SecretBytes> ResponsesFromFile(const xstring& path, const YubikeyChallenge& challenge)
{
    std::vector<SecretBytes> responses;
    if (LooksLikeYubikeyDump(path)) {
        const yubikey_dump dump(path);
        if (std::optional<SecretBytes> stored = dump.find_response(challenge))
            responses.push_back(std::move(*stored));
        for (const Guid& identifier : dump.get_secret_keys())
            responses.push_back(dump.get_response(identifier, challenge));
        // A table knows only the challenges that it was made with, and a key block brings its own.
        if (responses.empty() && !dump.get_key_records().empty())
            throw velkarn_error("KM.YKERR_DUMP_WITHOUT_SECRETS", path);
    } else {
        for (const LOGRECORD& record : ReadPersonalizationLog(path))
            responses.push_back(HmacCalculator(record.secret).Compute(challenge));
    }
    if (responses.empty())
        throw velkarn_error("ERR.EMPTY_YUBIKEY_LIST");
    SpareKeyFile(path);
    return responses;
}

} // namespace velkarn::yubikey
