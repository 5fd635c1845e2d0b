#include "platform/huge_pages.h"

#include <cstdlib>
#include <sys/mman.h>

namespace platform {

void* AllocateOnHugePages(std::size_t size)
{
    constexpr std::size_t kHugePage = 2 << 20;
    if (size < 4 * kHugePage)
        return std::malloc(size);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0)
        return nullptr;
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

} // namespace platform
