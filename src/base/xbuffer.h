#pragma once

#include "base/bytes.h"

#include <deque>
#include <mutex>
#include <span>

namespace dori {

/// A first-in first-out queue of bytes that one thread may write while another reads. It wipes what it frees.
class xbuffer {
public:
    void write(ByteView bytes) { write_owned(SecretBytes(bytes.begin(), bytes.end())); }
    void write_owned(SecretBytes bytes);
    /// Moves as many bytes as are waiting and fit; returns their number.
    size_t read(std::span<uint8_t> into);
    /// The number of unread bytes.
    size_t size() const;
    /// Merges the unread bytes into one piece. The view is valid until the next read, flatten or clear.
    ByteView flatten();
    void clear();

private:
    mutable std::mutex lock_;
    std::deque<SecretBytes> elements_;
    size_t read_pos_ = 0; ///< within the first element
    size_t size_ = 0;
};

} // namespace dori
