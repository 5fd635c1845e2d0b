#pragma once

#include "base/xstring.h"
#include "suite/unattended_prompts.h"

#include <chrono>
#include <functional>

namespace velkarn {

/// The catalogue text of `key`, formatted with the hours, minutes and seconds (a real number) since `start`.
xstring FormatElapsed(const xstring& key, std::chrono::steady_clock::time_point start);

/// The frame of a console program's main: installs the terminal prompts and runs `body`, which gives the exit
/// code. What it throws is printed, and the exit code is then 1.
int RunConsoleProgram(const std::function<int()>& body);

} // namespace velkarn
