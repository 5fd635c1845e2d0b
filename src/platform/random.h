#pragma once

#include <cstddef>

namespace platform {

/// The kernel's cryptographic randomness. Ends the process if there is none: no caller could go on safely.
void FillRandom(void* buffer, std::size_t count);

} // namespace platform
