#pragma once

#include "base/targets.h"

namespace velkarn {

/// The name of a special folder in the user's language.
xstring GetTargetDisplayName(TARGETS target);

} // namespace velkarn
