#include "cli/stop_request.h"

#include "platform/process.h"

namespace velkarn {

void WatchForStopRequest()
{
    StopRequested();
}

bool StopRequested()
{
    // Without a watch the signals simply end the process.
    const auto signals = platform::WatchTerminationSignals();
    return signals && platform::WaitReadable({*signals}, 0);
}

} // namespace velkarn
