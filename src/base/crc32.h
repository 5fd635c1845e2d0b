#pragma once

#include "base/bytes.h"

#include <cstdint>

namespace dori {

/// The CRC-32 of IEEE 802.3.
uint32_t Crc32(ByteView bytes);

/// Feeds bytes into a running value. The caller supplies the initial value and the final complement.
[[nodiscard]] uint32_t Crc32Update(uint32_t running, ByteView bytes);

} // namespace dori
