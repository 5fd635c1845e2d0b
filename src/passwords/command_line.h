#pragma once

#include "keys/key_callback.h"

namespace velkarn::passwords {

struct CellarinOptions {
    KeyPreset preset;   ///< "/p" and "/k".
    bool quiet = false; ///< "/q": no window and no tray icon.
};

/// Main's arguments, whose password it overwrites at once, before anything can fail or wait.
std::vector<xstring> TakeArguments(int argc, char** argv);
CellarinOptions ParseCommandLine(const std::vector<xstring>& arguments);

} // namespace velkarn::passwords
