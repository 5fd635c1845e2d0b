#pragma once

#include "platform/result.h"

#include <span>
#include <string_view>

/// Questions go to the controlling terminal, so they work while input and output are redirected.
namespace platform {

/// Whether there is anybody to ask.
bool HasTerminal();

enum class Echo { On, Off };

/// Shows the prompt and reads one line, without its end, into the caller's buffer, which is the only copy.
/// Returns the length. ENXIO: no terminal. ECANCELED: end of input. EMSGSIZE: too long. The echo comes back
/// even when a signal ends the program.
Result<std::size_t> ReadTerminalLine(std::string_view prompt, Echo echo, std::span<char> line);
Result<> WriteTerminal(std::string_view text);

} // namespace platform
