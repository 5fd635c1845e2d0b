#pragma once

#include "base/xstring.h"

#include <optional>

namespace velkarn::dastrel {

/// "fileMaskDialog". The mask as it was typed, or nothing when cancelled.
std::optional<dori::xstring> AskFileMask(const dori::xstring& mask = {});

} // namespace velkarn::dastrel
