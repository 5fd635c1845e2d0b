#pragma once

#include "components/data_sink.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace velkarn::storage {

/// A buffer that keeps its memory when it is emptied, and wipes it in the end.
class Block final : public IDataSink {
public:
    ~Block() override { Wipe(memory_.get(), touched_); }

    std::size_t size() const { return size_; }
    ByteView view() const { return {memory_.get(), size_}; }

    void Cut(std::size_t size) { size_ = size; }
    /// Grows by `count` bytes of no particular value, and returns them.
    MutableBytes Extend(std::size_t count);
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
    // Not a vector, which would fault in and fill every page before its first use.
    std::unique_ptr<std::uint8_t[]> memory_;
    std::size_t capacity_ = 0;
    std::size_t touched_ = 0;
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
