#include "support/core/sandbox.h"

#include <cstdlib>
#include <sys/stat.h>

namespace test {

void EnterSandbox(const TempDir& root)
{
    for (const auto& [variable, folder] : {std::pair{"HOME", "home"},
                                           {"TMPDIR", "tmp"},
                                           {"VELKARN_RUNTIME_DIR", "run"},
                                           {"XDG_RUNTIME_DIR", "xdg"}}) {
        mkdir((root / folder).c_str(), S_IRWXU);
        setenv(variable, (root / folder).c_str(), 1);
    }
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_CURRENT_DESKTOP",
          "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        unsetenv(variable);
    setenv("LC_ALL", "C.UTF-8", 1);
    umask(S_IWGRP | S_IWOTH);
}

} // namespace test
