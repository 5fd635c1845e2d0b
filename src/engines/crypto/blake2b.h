#pragma once

#include "base/bytes.h"

#include <array>

namespace velkarn::crypto {

/// BLAKE2b without a key, with any digest size from 1 to 64 bytes. Its state is wiped when it goes.
class Blake2b {
public:
    static constexpr std::size_t kMostDigestSize = 64;

    explicit Blake2b(std::size_t digest_size);
    Blake2b(const Blake2b&) = delete;
    Blake2b& operator=(const Blake2b&) = delete;
    ~Blake2b();

    void Update(const void* data, std::size_t size);
    void Update(ByteView bytes) { Update(bytes.data(), bytes.size()); }
    /// A 32-bit number, little-endian.
    void Update32(std::uint32_t value) { Update(&value, sizeof value); }
    /// Writes the digest's size in bytes to `digest`.
    void Final(std::uint8_t* digest);

private:
    static constexpr std::size_t kBlockSize = 128;

    void Compress(bool last);

    std::array<std::uint64_t, 8> state_;
    std::uint8_t buffer_[kBlockSize];
    std::size_t used_ = 0;
    std::uint64_t counter_ = 0;
    std::size_t digest_size_;
};

} // namespace velkarn::crypto
