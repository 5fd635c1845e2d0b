#pragma once

#include "keys/key_callback.h"

namespace velkarn::passwords {

struct CellarinOptions {
    KeyPreset preset;   ///< "/p" and "/k".
    bool quiet = false; ///< "/q": no window and no tray icon.
};

/// Overwrites the password in main's arguments.
CellarinOptions ParseCommandLine(int argc, char** argv);

} // namespace velkarn::passwords
