#pragma once

namespace velkarn {

/// Fills the loader's table with every component of the suite. Each program calls it before anything else
/// creates a component; further calls do nothing.
void RegisterEngines();

} // namespace velkarn
