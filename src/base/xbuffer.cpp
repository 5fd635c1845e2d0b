#include "base/xbuffer.h"

#include <algorithm>

namespace dori {

void xbuffer::write_owned(SecretBytes bytes)
{
    if (bytes.empty())
        return;
    std::lock_guard lock(lock_);
    elements_.push_back(std::move(bytes));
    size_ += elements_.back().size();
}

size_t xbuffer::read(std::span<uint8_t> into)
{
    std::lock_guard lock(lock_);
    size_t moved = 0;
    while (moved < into.size() && !elements_.empty()) {
        const SecretBytes& head = elements_.front();
        const size_t count = std::min(into.size() - moved, head.size() - read_pos_);
        std::copy_n(head.data() + read_pos_, count, into.data() + moved);
        moved += count;
        read_pos_ += count;
        if (read_pos_ == head.size()) {
            elements_.pop_front();
            read_pos_ = 0;
        }
    }
    size_ -= moved;
    return moved;
}

size_t xbuffer::size() const
{
    std::lock_guard lock(lock_);
    return size_;
}

ByteView xbuffer::flatten()
{
    std::lock_guard lock(lock_);
    if (elements_.empty())
        return {};
    if (elements_.size() > 1) {
        SecretBytes merged(size_);
        uint8_t* out = merged.data();
        for (const SecretBytes& element : elements_) {
            out = std::copy(element.data() + read_pos_, element.data() + element.size(), out);
            read_pos_ = 0;
        }
        elements_.resize(1);
        elements_.front() = std::move(merged);
    }
    return ByteView(elements_.front()).subspan(read_pos_);
}

void xbuffer::clear()
{
    std::lock_guard lock(lock_);
    elements_.clear();
    read_pos_ = size_ = 0;
}

} // namespace dori
