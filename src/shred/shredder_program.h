#pragma once

#include "base/xstring.h"

#include <vector>

/// Starting the Shredder program. Nothing here waits for it; a failure to start it is thrown.
namespace velkarn {

/// Has it work off the queues on disk.
void StartShredderProgram();

/// Has it ask the user about these objects and then shred them. Throws, and starts nothing, when a path
/// cannot stand in a list file.
void ShredItems(const std::vector<xstring>& paths);

} // namespace velkarn
