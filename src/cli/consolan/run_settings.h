#pragma once

#include "keys/key_callback.h"
#include "suite/callbacks.h"
#include "suite/switches.h"

namespace velkarn::consolan {

/// What the command line asks for, checked and decoded.
struct RunSettings {
    Switches switches;
    KeyPreset key;
    ErrorPolicy errors = ErrorPolicy::Abort;
    std::optional<ReplacePolicy> replace; ///< Without one, a file that exists is an error.
};

RunSettings DecodeSwitches(const Switches& switches);

} // namespace velkarn::consolan
