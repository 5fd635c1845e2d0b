#pragma once

#include "base/xstring.h"

#include <functional>

/// The Shredder program's jobs where there is a display. Each tells whether it left nothing behind by
/// failure.
namespace velkarn {

/// Runs a job inside the application and gives the exit code; see GuiProgram for `without_display`.
int RunWithWindows(const std::function<bool()>& job, int (*without_display)() = nullptr);

/// Shows nothing unless an object fails.
bool DrainQueuesInBackground();

/// Names the listed items, asks, and shreds them behind a progress window. The list goes whatever the answer.
bool ShredListedItems(const xstring& list_file);

} // namespace velkarn
