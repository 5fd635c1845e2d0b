#include "keys/yubikey/hmac_calculator.h"

#include "components/algorithms.h"
#include "suite/velkarn_error.h"

namespace velkarn::yubikey {

HmacCalculator::HmacCalculator(ByteView secret) : hmac_(CreateHmac(class_id::kSha1, secret))
{
    if (!hmac_)
        throw velkarn_error("ERR.NO_HMAC");
}

SecretBytes HmacCalculator::Compute(const YubikeyChallenge& challenge)
{
    return hmac_->As<IHmac>().Compute(challenge);
}

} // namespace velkarn::yubikey
