#pragma once

#include "base/xstring.h"
#include "shred/shred_options.h"

#include <vector>

namespace velkarn::browser {

/// Queues what DecideShredding has allowed, and starts the Shredder program. A source that cannot be queued
/// is reported, unless `report` is Silent, and does not hold up the others.
void HandToShredder(const std::vector<xstring>& sources, ShredReport report);

} // namespace velkarn::browser
