#include "base/bytes.h"

#include <cstring>

namespace dori {

void Wipe(void* memory, std::size_t size) noexcept
{
    if (size != 0)
        explicit_bzero(memory, size);
}

Bytes ToBytes(ByteView bytes)
{
    return {bytes.begin(), bytes.end()};
}

SecretBytes ToSecretBytes(ByteView bytes)
{
    return {bytes.begin(), bytes.end()};
}

bool SameBytes(ByteView a, ByteView b) noexcept
{
    if (a.size() != b.size())
        return false;
    volatile std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

bool IsAllZero(ByteView bytes) noexcept
{
    return bytes.empty() ||
           (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

} // namespace dori
