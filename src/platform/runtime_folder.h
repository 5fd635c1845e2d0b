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

/// The display of the graphical session that this process belongs to: "wayland:" and $WAYLAND_DISPLAY, else
/// $DISPLAY without its screen, in one spelling for each server: ":1", ":01.0", "unix:1" and this machine's
/// name with ":1" are all ":1". Empty without either. One user may be logged in on several displays at once.
std::string SessionDisplay();

/// Sixteen hexadecimal digits that stand for a name. Not cryptographic.
std::string NameDigest(std::string_view name);

} // namespace platform
