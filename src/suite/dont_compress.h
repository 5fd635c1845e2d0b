#pragma once

#include "base/xstring.h"

#include <vector>

namespace velkarn {

/// The extensions of files that are stored as they are, joined by ";": the setting, or else the built-in
/// list.
xstring GetDontCompressExtensions();
/// The same one by one, without dots and stray white space.
std::vector<xstring_nocase> ListDontCompressExtensions();

} // namespace velkarn
