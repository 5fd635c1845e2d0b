#pragma once

#include "components/key_material.h"

/// The only code that talks to a YubiKey. The library is loaded on first use, from the program's "Yubikey32"
/// folder or else from the system. Nothing here throws for a failure of the device.
namespace velkarn::yubikey {

enum class YubikeyCode {
    Ok,
    NoDevice,
    MoreThanOne,
    Timeout, ///< Also how a slot that is not programmed answers.
    NoLibrary,
    NoFunction,
    InvalidArgument,
    NotProgrammed,
    WrongKey,
    GenericFailure,
    LibraryError,
};

struct YubikeySerial {
    YubikeyCode code = YubikeyCode::NoDevice;
    std::uint32_t number = 0;
};

struct YubikeyResponse {
    YubikeyCode code = YubikeyCode::NoDevice;
    SecretBytes bytes{};
};

YubikeyCode LoadYubikeyLibraries();
YubikeyCode YubikeyPresent();
YubikeySerial YubikeyGetSerial();
/// HMAC-SHA1 by slot 1 or 2. Waits while the key wants to be touched.
YubikeyResponse YubikeyChallengeResponse(const YubikeyChallenge& challenge, int slot);
/// Slot 2, or slot 1 when that stays silent.
YubikeyResponse YubikeyPromptCallback(const YubikeyChallenge& challenge);

/// The two codes that have a detail show that of the process's latest such failure.
xstring YubikeyErrorText(YubikeyCode code);
/// Throws the text of any code but Ok.
void ThrowYubikeyError(YubikeyCode code);
/// Keeps the detail, and returns GenericFailure.
YubikeyCode ReportYubikeyFailure(const xstring& detail);

} // namespace velkarn::yubikey
