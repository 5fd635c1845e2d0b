#pragma once

#include <cstddef>

namespace platform {

/// Like malloc, and released with free. For a block of many megabytes that is going to be filled at once: it
/// asks for huge pages, which spares thousands of page faults, and has its pages cleared by several threads.
void* AllocateOnHugePages(std::size_t size);

} // namespace platform
