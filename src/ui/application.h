#pragma once

#include "suite/startup.h"

#include <functional>

namespace velkarn {

struct GuiProgram {
    const char* title; ///< Of the boxes, until the program calls SetProgramTitle: "Velkarn Browser".
    const char* icon;  ///< Of all its windows: "velkarn-browser".
    StartupOptions startup = {.per_user = true};
    int failure_exit_code = 1;
    /// For a program that can also do without windows: runs in place of the failure when the display is
    /// missing or out of reach, and gives the exit code. It must not throw.
    std::function<int()> without_display{};
};

/// The whole of a main(): makes the application, installs the Qt prompts, runs StartProgram, keeps the
/// settings in step with other programs, and returns what `body` does. An error of either is shown, and gives
/// the failure code; so does a missing display, on standard error. For signals see ui/termination.h. Qt never
/// sees the command line.
int RunGuiProgram(const GuiProgram& program, const std::function<int()>& body);

} // namespace velkarn
