#pragma once

#include "platform/file_types.h"

#include <cstdint>

namespace dori {

/// Steps of 100 ns since 1 January 1601 UTC, as stored in files.
using FILETIME = std::uint64_t;

platform::Timestamp CurrentTime();

platform::Timestamp FileTimeToTimestamp(FILETIME time);
/// A time that has no FILETIME gives the nearest that has.
FILETIME TimestampToFileTime(platform::Timestamp time);

} // namespace dori
