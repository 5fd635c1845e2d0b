#pragma once

#include <cstddef>

namespace platform {

/// Like malloc, and released with free. For a block of many megabytes that is going to be filled at once: it
/// asks for huge pages, which spares thousands of page faults, and has its pages cleared by several threads.
void* AllocateOnHugePages(std::size_t size);
/// The same for a block that fills bit by bit: each huge page comes as it is first touched, and none is
/// cleared ahead. Also for blocks smaller than those that AllocateOnHugePages puts there.
void* AllocateOnHugePagesLazily(std::size_t size);

} // namespace platform
