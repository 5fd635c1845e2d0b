#include "base/xstream.h"

#include <algorithm>

namespace dori {

size_t memory_stream::read(std::span<uint8_t> into)
{
    std::lock_guard lock(lock_);
    size_t done = 0;
    while (done < into.size() && position_ < size_) {
        const auto piece = piece_at(position_);
        const size_t count = std::min<uint64_t>({piece.size(), into.size() - done, size_ - position_});
        std::copy_n(piece.data(), count, into.data() + done);
        done += count;
        position_ += count;
    }
    return done;
}

uint64_t memory_stream::seek(int64_t offset, Origin origin)
{
    std::lock_guard lock(lock_);
    const uint64_t start = origin == Origin::Start ? 0 : origin == Origin::End ? size_ : position_;
    const auto distance = static_cast<uint64_t>(offset);
    const uint64_t target = offset < 0 && -distance > start ? 0 : start + distance;
    if (target > size_)
        on_seek_past_end(target);
    return position_ = target;
}

uint64_t memory_stream::position() const
{
    std::lock_guard lock(lock_);
    return position_;
}

uint64_t memory_stream::size() const
{
    std::lock_guard lock(lock_);
    return size_;
}

void xstream::write(ByteView bytes)
{
    std::lock_guard lock(lock_);
    if (position_ + bytes.size() > size_)
        resize(position_ + bytes.size());
    while (!bytes.empty()) {
        const auto piece = piece_at(position_);
        const size_t count = std::min(piece.size(), bytes.size());
        std::copy_n(bytes.data(), count, piece.data());
        bytes = bytes.subspan(count);
        position_ += count;
    }
}

void xstream::set_size(uint64_t size)
{
    std::lock_guard lock(lock_);
    resize(size);
    position_ = std::min(position_, size);
}

std::span<uint8_t> xstream::piece_at(uint64_t offset)
{
    return std::span(chunks_[offset / kChunkSize]).subspan(offset % kChunkSize);
}

void xstream::resize(uint64_t size)
{
    const size_t needed = size / kChunkSize + 1;
    while (chunks_.size() < needed)
        chunks_.emplace_back(kChunkSize);
    chunks_.resize(needed);
    if (size < size_) {
        const auto cut_off = piece_at(size);
        Wipe(cut_off.data(), cut_off.size());
    }
    size_ = size;
}

} // namespace dori
