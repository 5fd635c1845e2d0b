#pragma once

namespace platform {

/// Lets the calling thread yield the processor and the disk to everything else. Best effort.
void LowerThreadPriority();

} // namespace platform
