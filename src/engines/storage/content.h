#pragma once

#include "suite/format8.h"

#include <algorithm>

namespace velkarn::storage {

/// Contents are compressed in frames of this many bytes, so that all cores can work on one file.
inline constexpr std::size_t kFrameSize = 1 << 20;

/// Sizes and offsets are stored in 48 bits.
inline constexpr std::uint64_t kMaxFileSize = 1ULL << 48;

using FileTag = std::array<std::uint8_t, 32>;

/// Where the bytes of a file lie in the storage, and what proves them.
struct Content {
    std::uint64_t size = 0;             ///< Holes included.
    std::vector<platform::Extent> runs; ///< The parts that are stored; none when the file has no holes.
    std::vector<std::uint32_t> frames;  ///< Their sizes when compressed.
    std::uint64_t offset = 0;
    std::uint64_t stored_size = 0; ///< Of the ciphertext.
    std::uint16_t header_size = 0;
    Bytes iv;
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
