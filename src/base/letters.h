#pragma once

namespace dori {

/// Of any script, whatever the user's locale.
bool IsLetter(char16_t unit);

} // namespace dori
