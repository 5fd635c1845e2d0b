#pragma once

namespace velkarn {

struct StartupOptions {
    /// Off for the programs that run unattended: under the system account they share the machine's settings.
    bool per_user = false;
    /// Off for a program that always shows the English texts.
    bool translated = true;
    bool finish_installation = false;
};

/// What every program does first: no core dumps, the user's date format, the settings
/// folders, the catalogue in the chosen language, the installation kind. Install a form of the prompts and
/// register the engines before it.
void StartProgram(const StartupOptions& options = {});

} // namespace velkarn
