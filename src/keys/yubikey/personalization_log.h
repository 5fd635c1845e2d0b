#pragma once

#include "base/xstring.h"

#include <optional>
#include <vector>

namespace velkarn::yubikey {

struct LOGRECORD {
    int slot = 0; ///< 1 or 2.
    SecretBytes secret;
};

/// Nothing for a line that does not record an HMAC-SHA1 secret.
std::optional<LOGRECORD> ParseLogLine(xstring line);

/// The secrets that a programming tool has logged. Other lines are skipped.
std::vector<LOGRECORD> ReadPersonalizationLog(const xstring& path);

} // namespace velkarn::yubikey
