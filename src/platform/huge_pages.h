#pragma once

#include <cstddef>

namespace platform {

/// Like malloc, and released with free. A block of many megabytes asks for huge pages, which spares one that
/// is going to be filled at once thousands of page faults.
void* AllocateOnHugePages(std::size_t size);

} // namespace platform
