#include "base/byte_io.h"

#include "base/error.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace dori {

void ByteReader::fail() const
{
    if (overrun_)
        overrun_();
    throw app_error(u"The data is damaged or cut short.");
}

void ByteReader::seek(std::uint64_t position)
{
    if (position > bytes_.size())
        fail();
    position_ = position;
}

ByteView ByteReader::bytes(std::uint64_t count)
{
    if (count > remaining())
        fail();
    position_ += count;
    return bytes_.subspan(position_ - count, count);
}

void ByteReader::copy_to(MutableBytes target)
{
    std::copy_n(bytes(target.size()).data(), target.size(), target.data());
}

Guid ByteReader::guid()
{
    Guid id;
    copy_to(id.bytes);
    return id;
}

xstring ByteReader::utf16(std::uint64_t units)
{
    if (units > remaining() / sizeof(char16_t))
        fail();
    return xstring::from_utf16le(bytes(units * sizeof(char16_t)));
}

ByteWriter& ByteWriter::bytes(ByteView bytes)
{
    if (!bytes.empty())
        std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
    return *this;
}

ByteWriter& ByteWriter::zeros(std::size_t count)
{
    std::fill_n(extend(count), count, 0);
    return *this;
}

ByteWriter& ByteWriter::utf16(std::u16string_view text)
{
    std::uint8_t* out = extend(2 * text.size());
    for (const char16_t unit : text) {
        *out++ = static_cast<std::uint8_t>(unit);
        *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
    return *this;
}

void ByteWriter::reserve(std::size_t size)
{
    if (size > bytes_.size())
        bytes_.resize(size);
}

SecretBytes ByteWriter::take()
{
    bytes_.resize(std::exchange(size_, 0));
    return std::exchange(bytes_, {});
}

void ByteWriter::grow(std::size_t count)
{
    bytes_.resize(std::max(2 * bytes_.size(), size_ + std::max<std::size_t>(count, 64)));
}

} // namespace dori
