#pragma once

#include "base/xstring.h"

#include <cstdint>

namespace platform {
struct DigitGrouping;
struct DateTimeFormat;
} // namespace platform

namespace dori {

/// In decimal, with the user's digit grouping.
xstring FormatNumber(std::uint64_t number);
xstring FormatNumber(std::uint64_t number, const platform::DigitGrouping& grouping);
/// Such as "12 kb", "1.5 Mb" or "2.25 Gb".
xstring SizeToText(std::uint64_t bytes);
/// Local time from seconds since 1970: the user's short date, a blank, and the time without seconds. Every
/// list and question of the suite shows times so.
xstring LocalTimeText(std::int64_t seconds);
xstring LocalTimeText(std::int64_t seconds, const platform::DateTimeFormat& format);

} // namespace dori
