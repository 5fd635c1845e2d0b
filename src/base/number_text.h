#pragma once

#include "base/xstring.h"

#include <cstdint>

namespace platform {
struct DigitGrouping;
}

namespace dori {

/// In decimal, with the user's digit grouping.
xstring FormatNumber(std::uint64_t number);
xstring FormatNumber(std::uint64_t number, const platform::DigitGrouping& grouping);
/// Such as "12 kb", "1.5 Mb" or "2.25 Gb".
xstring SizeToText(std::uint64_t bytes);

} // namespace dori
