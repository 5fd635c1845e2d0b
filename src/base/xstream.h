#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace dori {

/// Decrypted data on its way to a decoder, without touching the disk. The memory is wiped when it is freed,
/// and every operation may be called from any thread.
class memory_stream {
public:
    enum class Origin { Start, Current, End };

    virtual ~memory_stream() = default;

    /// Returns the number of bytes read, which is short only at the end.
    size_t read(std::span<uint8_t> into);
    /// Returns the new position. A position before the start becomes 0.
    uint64_t seek(int64_t offset, Origin origin = Origin::Start);
    uint64_t position() const;
    uint64_t size() const;

protected:
    explicit memory_stream(uint64_t size) : size_(size) {}

    /// The bytes that lie in one piece from `offset` on, which is below the size. They may run past the end.
    virtual std::span<uint8_t> piece_at(uint64_t offset) = 0;
    virtual void on_seek_past_end(uint64_t /*position*/) {}

    mutable std::mutex lock_;
    uint64_t position_ = 0;
    uint64_t size_;
};

/// Read-only, over one block that it takes over.
class xsimplestream final : public memory_stream {
public:
    explicit xsimplestream(SecretBytes data) : memory_stream(data.size()), data_(std::move(data)) {}

private:
    std::span<uint8_t> piece_at(uint64_t offset) override { return std::span(data_).subspan(offset); }

    SecretBytes data_;
};

/// Grows by chunks, so stored bytes never move. Seeking past the end extends it; new bytes read as zeros.
class xstream final : public memory_stream {
public:
    xstream() : memory_stream(0) {}

    void write(ByteView bytes);
    /// A position past the new end moves to it.
    void set_size(uint64_t size);

private:
    static constexpr size_t kChunkSize = 65536;

    std::span<uint8_t> piece_at(uint64_t offset) override;
    void on_seek_past_end(uint64_t position) override { resize(position); }
    void resize(uint64_t size);

    std::vector<SecretBytes> chunks_;
};

} // namespace dori
