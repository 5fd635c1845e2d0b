#include "platform/huge_pages.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kHugePage = 2 << 20;
constexpr std::size_t kMaxFaulters = 4;

/// The kernel clears each page as it is first touched, and one thread clearing tens of megabytes is what the
/// caller would otherwise wait for: so several touch a share each.
void FaultIn(char* block, std::size_t size)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t faulters = std::min(kMaxFaulters, size / (4 * kHugePage));
    // Each share starts at a page of its own, so that no two threads touch the same byte.
    const auto start = [=](std::size_t part) { return (size * part / faulters + page - 1) / page * page; };
    const auto touch = [=](std::size_t part) {
        const std::size_t end = part + 1 == faulters ? size : start(part + 1);
        for (std::size_t at = start(part); at < end; at += page)
            block[at] = 0;
    };
    std::vector<std::jthread> threads;
    for (std::size_t part = 1; part < faulters; ++part) {
        try {
            threads.emplace_back(touch, part);
        } catch (const std::exception&) {
            touch(part); // with no thread or memory to spare for one, only later
        }
    }
    touch(0);
}

} // namespace

void* AllocateOnHugePages(std::size_t size)
{
    if (size < 4 * kHugePage)
        return std::malloc(size);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0)
        return nullptr;
    madvise(block, size, MADV_HUGEPAGE);
    FaultIn(static_cast<char*>(block), size);
    return block;
}

void* AllocateOnHugePagesLazily(std::size_t size)
{
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0)
        return nullptr;
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

} // namespace platform
