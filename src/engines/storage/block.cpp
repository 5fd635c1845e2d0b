#include "engines/storage/block.h"

#include "engines/storage/content.h"

namespace velkarn::storage {
namespace {

// A frame with all that compression and headers may add, so that growing is rare.
constexpr std::size_t kLeastCapacity = kFrameSize + kFrameSize / 4;

} // namespace

MutableBytes Block::Extend(std::size_t count)
{
    if (size_ + count > capacity_) {
        const std::size_t capacity = std::max({size_ + count, 2 * capacity_, kLeastCapacity});
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        std::copy_n(memory_.get(), size_, larger.get());
        Wipe(memory_.get(), touched_);
        memory_ = std::move(larger);
        capacity_ = capacity;
    }
    size_ += count;
    touched_ = std::max(touched_, size_);
    return {memory_.get() + size_ - count, count};
}

BlockPtr BlockPool::Take()
{
    std::unique_ptr<Block> block;
    if (const std::lock_guard lock(shelf_->mutex); !shelf_->blocks.empty()) {
        block = std::move(shelf_->blocks.back());
        shelf_->blocks.pop_back();
    }
    if (!block)
        block = std::make_unique<Block>();
    block->Cut(0);
    return {block.release(), [shelf = shelf_](Block* used) {
                const std::lock_guard lock(shelf->mutex);
                shelf->blocks.emplace_back(used);
            }};
}

} // namespace velkarn::storage
