#pragma once

#include "base/bytes.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velkarn {

/// Takes the output of a cipher or compressor stream, in order. What it throws passes through the stream to
/// the stream's caller; the stream is usable again after its next Init.
class IDataSink {
public:
    virtual ~IDataSink() = default;

    /// The bytes are valid only during the call.
    virtual void Write(ByteView bytes) = 0;
    /// The stream has ended.
    virtual void Done() {}
};

class FunctionSink final : public IDataSink {
public:
    explicit FunctionSink(std::function<void(ByteView)> write) : write_(std::move(write)) {}
    void Write(ByteView bytes) override { write_(bytes); }

private:
    std::function<void(ByteView)> write_;
};

/// Collects everything, in `Bytes` or `SecretBytes`.
template <class Buffer = Bytes>
struct BufferSink final : IDataSink {
    Buffer bytes;

    void Write(ByteView piece) override
    {
        // Grown and filled with memcpy: a vector that wipes copies element by element, which took a tenth
        // of the opening of a large directory.
        const std::size_t size = bytes.size();
        if (bytes.capacity() - size < piece.size()) {
            Buffer grown;
            grown.reserve(std::max(size + piece.size(), 2 * bytes.capacity()));
            grown.resize(size);
            if (size != 0)
                std::memcpy(grown.data(), bytes.data(), size);
            bytes.swap(grown);
        }
        bytes.resize(size + piece.size());
        if (!piece.empty())
            std::memcpy(bytes.data() + size, piece.data(), piece.size());
    }
};

} // namespace velkarn
