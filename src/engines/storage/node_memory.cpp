// Where the nodes of all catalogs lie.

#include "engines/storage/catalog.h"
#include "platform/huge_pages.h"

#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define NODES_ON_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NODES_ON_THE_HEAP 1
#endif
#endif

namespace velkarn::storage {
namespace {

// Under the address sanitizer nodes come from the ordinary heap, so that it finds any use of a freed one.
#ifdef NODES_ON_THE_HEAP
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kSlotSize =
    (sizeof(Node) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
// A small catalog, such as that of a few files, takes its nodes from the ordinary heap.
constexpr std::size_t kFirstBlockSize = 64 * kSlotSize;
constexpr std::size_t kBlockSize = 4 << 20;

struct Block {
    void* memory;
    bool on_huge_pages;
};

/// Hands out slots from the newest block and takes freed ones back. All blocks go once no node is left.
class NodeMemory {
public:
    void* Take()
    {
        const std::lock_guard lock(mutex_);
        void* slot = free_;
        if (slot) {
            free_ = *static_cast<void**>(slot);
        } else {
            if (next_ == end_)
                AddBlock();
            slot = next_;
            next_ += kSlotSize;
        }
        ++live_;
        return slot;
    }

    void Give(void* slot) noexcept
    {
        const std::lock_guard lock(mutex_);
        *static_cast<void**>(slot) = free_;
        free_ = slot;
        if (--live_ == 0)
            Release();
    }

private:
    void AddBlock()
    {
        const bool first = blocks_.empty();
        const std::size_t size = first ? kFirstBlockSize : kBlockSize;
        blocks_.reserve(blocks_.size() + 1);
        void* memory = first ? ::operator new(size) : platform::AllocateOnHugePagesLazily(size);
        if (!memory)
            throw std::bad_alloc();
        blocks_.push_back({memory, !first});
        next_ = static_cast<char*>(memory);
        end_ = next_ + size / kSlotSize * kSlotSize;
    }

    void Release() noexcept
    {
        for (const Block& block : blocks_) {
            if (block.on_huge_pages)
                std::free(block.memory);
            else
                ::operator delete(block.memory);
        }
        blocks_.clear();
        free_ = nullptr;
        next_ = end_ = nullptr;
    }

    std::mutex mutex_;
    std::vector<Block> blocks_;
    void* free_ = nullptr; ///< Freed slots, each holding the address of the next.
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t live_ = 0;
};

NodeMemory& Memory()
{
    // Never destroyed: nodes of objects that outlive the statics may still be freed.
    static NodeMemory* const memory = new NodeMemory;
    return *memory;
}

} // namespace

void* Node::operator new(std::size_t size)
{
    if (!kPooled || size != sizeof(Node))
        return ::operator new(size);
    return Memory().Take();
}

void Node::operator delete(void* node, std::size_t size) noexcept
{
    if (!kPooled || size != sizeof(Node))
        return ::operator delete(node);
    Memory().Give(node);
}

} // namespace velkarn::storage
