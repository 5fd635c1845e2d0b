#pragma once

#include "base/fwd.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>

namespace dori {

/// A 16-byte identifier, held as it is stored in files: the first three fields little-endian.
struct Guid {
    static constexpr std::size_t kSize = 16;

    std::array<std::uint8_t, kSize> bytes{};

    constexpr Guid() = default;
    /// The five groups of the text form: {11056249-400A-4461-BD5E-FE06113A1001} is
    /// `Guid(0x11056249, 0x400A, 0x4461, 0xBD5E, 0xFE06113A1001)`.
    constexpr Guid(std::uint32_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, std::uint64_t e)
    {
        const std::uint64_t front = a | std::uint64_t{b} << 32 | std::uint64_t{c} << 48;
        const std::uint64_t back = std::uint64_t{d} << 48 | e;
        for (std::size_t i = 0; i < kSize / 2; ++i) {
            bytes[i] = static_cast<std::uint8_t>(front >> 8 * i);
            bytes[kSize - 1 - i] = static_cast<std::uint8_t>(back >> 8 * i);
        }
    }

    /// In braces and upper case.
    xstring text() const;

    constexpr bool is_null() const { return *this == Guid(); }
    constexpr auto operator<=>(const Guid&) const = default;
};

/// True when the first byte alone is not zero: the form in which an identifier carries a small number.
bool IsPredefinedGuid(const Guid& id);

} // namespace dori
