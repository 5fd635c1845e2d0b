#pragma once

#include "suite/switches.h"

namespace velkarn {

/// The values of "I" and the lines of the files of "L", with their wildcards expanded: literal paths, sorted,
/// each once. What matches nothing stays as it was written, for the caller to report or to pass over.
std::vector<xstring> CollectInputs(const Switches& switches);

} // namespace velkarn
