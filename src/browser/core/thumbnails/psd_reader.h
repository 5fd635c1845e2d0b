#pragma once

#include "base/bytes.h"

#include <QImage>

namespace velkarn::browser {

/// No picture of more pixels is decoded, whatever its format.
inline constexpr std::uint64_t kMostPixels = 64 << 20;

/// The composite image of a PSD file: raw or run-length coded, at 8 or 16 bits. Null for anything else.
QImage ReadPsd(ByteView data);

} // namespace velkarn::browser
