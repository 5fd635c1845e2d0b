#pragma once

#include "suite/format8.h"

#include <algorithm>
#include <initializer_list>

namespace velkarn::storage {

/// Contents are compressed in frames of this many bytes, so that all cores can work on one file.
inline constexpr std::size_t kFrameSize = 1 << 20;

/// Sizes and offsets are stored in 48 bits.
inline constexpr std::uint64_t kMaxFileSize = 1ULL << 48;

using FileTag = std::array<std::uint8_t, 32>;

/// A file's IV, one cipher block. A directory holds one for each file, so it lies in the node itself.
class CipherBlock {
public:
    /// The block of every cipher that files may name.
    static constexpr std::size_t kMaxSize = 16;

    CipherBlock() = default;
    /// Throws when the bytes are more than a block.
    explicit CipherBlock(ByteView bytes);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    operator ByteView() const { return {bytes_.data(), size_}; }
    operator MutableBytes() { return {bytes_.data(), size_}; }
    /// Throws when the size is more than a block.
    void resize(std::size_t size);
    void assign(std::size_t size, std::uint8_t value);

private:
    std::array<std::uint8_t, kMaxSize> bytes_{};
    std::uint8_t size_ = 0;
};

/// The compressed sizes of a content's frames. Most files fit into one frame, whose size lies in the node
/// itself.
class FrameSizes {
public:
    FrameSizes() = default;
    FrameSizes(std::initializer_list<std::uint32_t> sizes);
    FrameSizes(const FrameSizes&) = default;
    FrameSizes& operator=(const FrameSizes&) = default;
    /// Leaves the other one empty: its count would otherwise outlast the frames it held.
    FrameSizes(FrameSizes&& other) noexcept;
    FrameSizes& operator=(FrameSizes&& other) noexcept;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t* begin() const { return size_ > 1 ? more_.data() : &first_; }
    const std::uint32_t* end() const { return begin() + size_; }
    std::uint32_t operator[](std::size_t index) const { return begin()[index]; }
    /// Throws std::out_of_range past the end.
    std::uint32_t at(std::size_t index) const;
    std::uint32_t front() const { return (*this)[0]; }
    std::uint32_t back() const { return (*this)[size_ - 1]; }
    void push_back(std::uint32_t frame);
    std::uint32_t emplace_back(std::uint32_t frame)
    {
        push_back(frame);
        return frame;
    }

private:
    std::uint32_t first_ = 0;
    std::uint32_t size_ = 0;
    std::vector<std::uint32_t> more_; ///< All of them, once there are two.
};

/// Where the bytes of a file lie in the storage, and what proves them.
struct Content {
    std::uint64_t size = 0;             ///< Holes included.
    std::vector<platform::Extent> runs; ///< The parts that are stored; none when the file has no holes.
    FrameSizes frames;                  ///< Their sizes when compressed.
    std::uint64_t offset = 0;
    std::uint64_t stored_size = 0; ///< Of the ciphertext.
    std::uint16_t header_size = 0;
    CipherBlock iv;
    FileTag tag{};
    format8::Digest digest{};

    bool sparse() const { return !runs.empty(); }
    /// The bytes that the frames hold.
    std::uint64_t plain_size() const { return sparse() ? StoredRunsSize() : size; }
    /// An empty file has one empty frame.
    std::size_t frame_count() const
    {
        return std::max<std::uint64_t>(1, (plain_size() + kFrameSize - 1) / kFrameSize);
    }
    std::size_t PlainFrameSize(std::size_t index) const
    {
        return std::min<std::uint64_t>(kFrameSize, plain_size() - index * kFrameSize);
    }
    /// The places in the file that a frame's bytes belong to, in order.
    std::vector<platform::Extent> PlacesOfFrame(std::size_t index) const;

private:
    std::uint64_t StoredRunsSize() const;
};

/// What is left between the holes. The smallest holes are filled in until at most `limit` runs remain.
std::vector<platform::Extent> RunsBetween(std::vector<platform::Extent> holes, std::uint64_t size,
                                          std::size_t limit);

} // namespace velkarn::storage
