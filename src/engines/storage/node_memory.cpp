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

constexpr std::size_t SlotSize(std::size_t size)
{
    return (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

// An entry of a folder's map: the tree's links and colour, a name and a node.
constexpr std::size_t kChildEntrySize =
    SlotSize(4 * sizeof(void*) + sizeof(std::u16string_view) + sizeof(Node*));
// A small catalog, such as that of a few files, takes its slots from the ordinary heap.
constexpr std::size_t kFirstBlockSlots = 64;
constexpr std::size_t kBlockSize = 4 << 20;

struct Block {
    void* memory;
    bool on_huge_pages;
};

/// Hands out slots of one size from the newest block and takes freed ones back. All blocks go once no slot is
/// taken.
class NodeMemory {
public:
    explicit NodeMemory(std::size_t slot_size) : slot_size_(slot_size) {}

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
            next_ += slot_size_;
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
        const std::size_t size = first ? kFirstBlockSlots * slot_size_ : kBlockSize;
        blocks_.reserve(blocks_.size() + 1);
        void* memory = first ? ::operator new(size) : platform::AllocateOnHugePagesLazily(size);
        if (!memory)
            throw std::bad_alloc();
        blocks_.push_back({memory, !first});
        next_ = static_cast<char*>(memory);
        end_ = next_ + size / slot_size_ * slot_size_;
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

    const std::size_t slot_size_;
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
    static NodeMemory* const memory = new NodeMemory(SlotSize(sizeof(Node)));
    return *memory;
}

NodeMemory& ChildEntries()
{
    static NodeMemory* const memory = new NodeMemory(kChildEntrySize);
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

void* TakeChildEntry(std::size_t size)
{
    if (!kPooled || size > kChildEntrySize)
        return ::operator new(size);
    return ChildEntries().Take();
}

void GiveChildEntry(void* entry, std::size_t size) noexcept
{
    if (!kPooled || size > kChildEntrySize)
        return ::operator delete(entry);
    ChildEntries().Give(entry);
}

} // namespace velkarn::storage
