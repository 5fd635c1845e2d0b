#include "base/byte_io.h"

#include "base/error.h"

#include <algorithm>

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

std::uint64_t ByteReader::number(std::size_t size)
{
    const ByteView field = bytes(size);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t{field[i]} << 8 * i;
    return value;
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
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::zeros(std::size_t count)
{
    bytes_.resize(bytes_.size() + count);
    return *this;
}

ByteWriter& ByteWriter::number(std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8 * i));
    return *this;
}

} // namespace dori
