#pragma once

#include "base/xstring.h"

namespace velkarn::passwords {

/// The bits of a password of this length over the kinds of character that it uses; at most 100.
int PasswordStrengthScore(const xstring& password);
/// Its length and its rating in words; empty for a score of 0.
xstring PasswordStrengthText(const xstring& password);

} // namespace velkarn::passwords
