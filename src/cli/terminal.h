#pragma once

#include "base/xstring.h"

#include <optional>

/// Talk on the controlling terminal, wherever standard input and output lead. Without one, each of these
/// throws nobody_to_ask.
namespace velkarn {

/// Shows a line of text.
void TellUser(const xstring& text);
/// Nothing when the user ends the input with Ctrl+D.
std::optional<xstring> AskLine(const xstring& prompt);
/// The same without an echo.
std::optional<xstring> AskSecret(const xstring& prompt);

} // namespace velkarn
