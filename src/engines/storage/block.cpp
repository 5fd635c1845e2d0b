#include "engines/storage/block.h"

namespace velkarn::storage {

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
