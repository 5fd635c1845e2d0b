#pragma once

#include "platform/result.h"

#include <string>
#include <string_view>

namespace platform {

/// Where the user's programs meet: "/tmp/velkarn-UID" or $VELKARN_RUNTIME_DIR, created on demand with mode
/// 0700. It ignores the session's variables, so that a cron job finds it too. Somebody else's folder is
/// EACCES.
Result<std::string> RuntimeFolder();

/// The path in the runtime folder that stands for `name`, which may hold any bytes and be of any length.
/// `kind` is a plain word that keeps equal names of different things apart.
Result<std::string> RuntimePath(std::string_view kind, std::string_view name);

/// Sixteen hexadecimal digits that stand for a name. Not cryptographic.
std::string NameDigest(std::string_view name);

} // namespace platform
