#pragma once

#include "suite/switches.h"

namespace velkarn::consolan {

const SwitchTable& DefineSwitches();

} // namespace velkarn::consolan
