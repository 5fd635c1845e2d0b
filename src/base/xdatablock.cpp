#include "base/xdatablock.h"

#include <algorithm>

namespace dori {

xdatablock::xdatablock(size_t size) : shared_(size ? std::make_shared<SecretBytes>(size) : nullptr) {}

xdatablock::xdatablock(ByteView bytes) : xdatablock(bytes.size())
{
    std::copy(bytes.begin(), bytes.end(), begin());
}

xdatablock::xdatablock(const void* bytes, size_t size)
    : xdatablock(ByteView(static_cast<const uint8_t*>(bytes), bytes ? size : 0))
{}

bool xdatablock::operator==(const xdatablock& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

} // namespace dori
