#pragma once

#include "base/bytes.h"

#include <array>
#include <cstdint>

/// MD5 (RFC 1321). It detects damage; it is no defence against tampering.
namespace dori {

using md5_digest = std::array<uint8_t, 16>;

/// A new context is ready for use, and a copy carries on independently.
struct md5_context {
    std::array<uint32_t, 4> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    uint64_t count = 0; ///< bytes fed; the last count % 64 of them wait in `block`
    std::array<uint8_t, 64> block = {};
};

inline void MD5Init(md5_context& context)
{
    context = {};
}
void MD5Update(md5_context& context, ByteView bytes);
/// As the two updates one after the other, but for the blocks that both have, at nearly the speed of one.
void MD5UpdateTwo(md5_context& first, ByteView first_bytes, md5_context& second, ByteView second_bytes);
/// The digest of what has been fed so far.
md5_digest MD5Final(const md5_context& context);
md5_digest MD5Digest(ByteView bytes);

/// Also accepts the digest of a writer that counted bytes in 32 bits, which differs from 4 GiB on.
bool MD5Verify(const md5_context& context, ByteView expected);

/// Whether the last 16 bytes are the digest of those before them.
bool EndsWithItsDigest(ByteView record);

} // namespace dori
