#pragma once

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dori {

/// Bytes shared by all copies: a write through one is seen by all. The last owner wipes them.
/// Converts to ByteView.
class xdatablock {
public:
    xdatablock() = default;
    /// That many zero bytes.
    explicit xdatablock(size_t size);
    /// A private copy of the bytes.
    explicit xdatablock(ByteView bytes);
    xdatablock(const void* bytes, size_t size);

    /// Leaves the other copies as they are.
    void assign(ByteView bytes) { *this = xdatablock(bytes); }

    uint8_t* data() { return shared_ ? shared_->data() : nullptr; }
    const uint8_t* data() const { return shared_ ? shared_->data() : nullptr; }
    size_t size() const { return shared_ ? shared_->size() : 0; }
    bool empty() const { return size() == 0; }

    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size(); }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }

    bool operator==(const xdatablock& other) const;

private:
    std::shared_ptr<SecretBytes> shared_;
};

} // namespace dori
