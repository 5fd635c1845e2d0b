#include "base/bytes.h"

#include "platform/huge_pages.h"

#include <cstdlib>
#include <cstring>

namespace dori {
namespace {

// Below this, a block comes from the ordinary heap, where huge pages would be a waste.
constexpr std::size_t kSmallestOnHugePages = 8 << 20;

} // namespace

void* AllocateSecret(std::size_t size)
{
    if (size < kSmallestOnHugePages)
        return ::operator new(size);
    void* block = platform::AllocateOnHugePages(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void FreeSecret(void* block, std::size_t size) noexcept
{
    if (size < kSmallestOnHugePages)
        ::operator delete(block);
    else
        std::free(block);
}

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
