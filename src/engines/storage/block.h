#pragma once

#include "components/data_sink.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace velkarn::storage {

/// A buffer that keeps its memory when it is emptied, and wipes it in the end.
class Block final : public IDataSink {
public:
    std::size_t size() const { return size_; }
    ByteView view() const { return {memory_.data(), size_}; }

    void Cut(std::size_t size) { size_ = size; }
    /// Grows by `count` bytes of no particular value, and returns them.
    MutableBytes Extend(std::size_t count)
    {
        if (size_ + count > memory_.size())
            memory_.resize(size_ + count);
        size_ += count;
        return {memory_.data() + size_ - count, count};
    }
    /// Empties, then extends.
    MutableBytes Reset(std::size_t size)
    {
        Cut(0);
        return Extend(size);
    }
    void Write(ByteView bytes) override
    {
        if (!bytes.empty())
            std::memcpy(Extend(bytes.size()).data(), bytes.data(), bytes.size());
    }

private:
    SecretBytes memory_;
    std::size_t size_ = 0;
};

using BlockPtr = std::shared_ptr<Block>;

/// Hands blocks round a pipeline, so that a long run neither allocates nor faults in new pages. A block comes
/// back when its last owner, on any thread, lets go; it may outlive the pool.
class BlockPool {
public:
    /// An empty block.
    BlockPtr Take();

private:
    struct Shelf {
        std::mutex mutex;
        std::vector<std::unique_ptr<Block>> blocks;
    };

    std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
};

} // namespace velkarn::storage
