#pragma once

namespace velkarn {

/// From now on Ctrl+C, a hang-up and SIGTERM no longer end the process, so that work which would leave
/// something half done can stop in good order.
void WatchForStopRequest();

/// Whether one of them has come since. Starts the watch if need be.
bool StopRequested();

} // namespace velkarn
