#pragma once

#include "base/bytes.h"
#include "components/component.h"

namespace velkarn {

/// The pseudo-random component. Both throw "ERR.NO_RNG" when it is not installed.
ComponentPtr CreateRandomGenerator();
void FillRandomBytes(MutableBytes bytes);

} // namespace velkarn
