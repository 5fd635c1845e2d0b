#pragma once

#include "platform/file_types.h"

#include <cstdint>

namespace dori {

/// Steps of 100 ns since 1 January 1601 UTC, as stored in files.
using FILETIME = std::uint64_t;

platform::Timestamp CurrentTime();

/// Whole seconds since 1970.
std::int64_t FileTimeToUnixTime(FILETIME time);
/// 0, and a time that has no FILETIME, give the current time.
FILETIME UnixTimeToFileTime(std::int64_t seconds);

platform::Timestamp FileTimeToTimestamp(FILETIME time);
/// A time that has no FILETIME gives the nearest that has.
FILETIME TimestampToFileTime(platform::Timestamp time);

} // namespace dori
