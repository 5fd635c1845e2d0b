#pragma once

#include "keys/key.h"
#include "keys/yubikey/device.h"

/// Where the answer to a key block's challenge comes from.
namespace velkarn::yubikey {

/// The key that is plugged in. It is asked once, however many alternatives want the same answer, because each
/// question may need a touch.
passwords::YubikeyResponder DeviceResponder();

/// The answers of all the YubiKeys that a personalization log or a dump describes. Throws when there are
/// none.
std::vector<SecretBytes> ResponsesFromFile(const xstring& path, const YubikeyChallenge& challenge);

} // namespace velkarn::yubikey
