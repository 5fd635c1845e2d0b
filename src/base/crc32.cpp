#include "base/crc32.h"

#include <array>

namespace dori {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;
constexpr size_t kSlices = 16;

// kTables[n][b] is the effect of the byte b followed by n zero bytes, so a slice's look-ups are independent.
constexpr auto kTables = [] {
    std::array<std::array<uint32_t, 256>, kSlices> tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t value = byte;
        for (auto& table : tables) {
            for (int bit = 0; bit < 8; ++bit)
                value = (value >> 1) ^ (value & 1 ? kPolynomial : 0);
            table[byte] = value;
        }
    }
    return tables;
}();

} // namespace

uint32_t Crc32(ByteView bytes)
{
    return ~Crc32Update(0xFFFFFFFF, bytes);
}

uint32_t Crc32Update(uint32_t running, ByteView bytes)
{
    constexpr size_t kRegisterSize = sizeof running;
    for (; bytes.size() >= kSlices; bytes = bytes.subspan(kSlices)) {
        const uint8_t* slice = bytes.data();
        uint32_t next = 0;
#pragma GCC unroll 16
        for (size_t i = kRegisterSize; i < kSlices; ++i)
            next ^= kTables[kSlices - 1 - i][slice[i]];
#pragma GCC unroll 4
        for (size_t i = 0; i < kRegisterSize; ++i)
            next ^= kTables[kSlices - 1 - i][(slice[i] ^ (running >> 8 * i)) & 0xFF];
        running = next;
    }
    for (const uint8_t byte : bytes)
        running = (running >> 8) ^ kTables[0][(running ^ byte) & 0xFF];
    return running;
}

} // namespace dori
