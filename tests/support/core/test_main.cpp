#include "support/core/files.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

namespace {

/// Points everything that a program of the suite may touch into `root`, away from the user's own files.
void EnterSandbox(const test::TempDir& root)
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

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    const test::TempDir root;
    EnterSandbox(root);
    return RUN_ALL_TESTS();
}
