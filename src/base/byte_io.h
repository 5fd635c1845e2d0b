#pragma once

#include "base/guid.h"
#include "base/xstring.h"

#include <array>

namespace dori {

/// The one way into bytes that come from outside. Numbers are little-endian; reading past the end throws.
class ByteReader {
public:
    /// Throws the error that suits the format; it must not return.
    using Overrun = void (*)();

    /// Without `overrun`, an `app_error` is thrown.
    explicit ByteReader(ByteView bytes, Overrun overrun = nullptr) : bytes_(bytes), overrun_(overrun) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool at_end() const { return remaining() == 0; }
    void seek(std::uint64_t position);
    void skip(std::uint64_t count) { bytes(count); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(number(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(number(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u48() { return number(6); }
    std::uint64_t u64() { return number(8); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    std::uint16_t u16_be() { return __builtin_bswap16(u16()); }
    std::uint32_t u32_be() { return __builtin_bswap32(u32()); }

    /// A view into the reader's bytes.
    ByteView bytes(std::uint64_t count);
    ByteView rest() { return bytes(remaining()); }
    void copy_to(MutableBytes target);
    template <std::size_t Size>
    std::array<std::uint8_t, Size> array()
    {
        std::array<std::uint8_t, Size> result;
        copy_to(result);
        return result;
    }
    Guid guid();
    /// Exactly `units` code units, zeros included.
    xstring utf16(std::uint64_t units);
    /// A reader over the next `count` bytes that fails in the same way.
    ByteReader section(std::uint64_t count) { return ByteReader(bytes(count), overrun_); }

    /// Throws as for an overrun, for a value that is there but impossible.
    [[noreturn]] void fail() const;

private:
    /// Inline, since a directory is mostly small numbers.
    std::uint64_t number(std::size_t size)
    {
        if (size > remaining())
            fail();
        const std::uint8_t* const field = bytes_.data() + position_;
        position_ += size;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t{field[i]} << 8 * i;
        return value;
    }

    ByteView bytes_;
    std::size_t position_ = 0;
    Overrun overrun_;
};

/// Builds the bytes of a record, little-endian, in memory that is wiped.
class ByteWriter {
public:
    ByteWriter& u8(std::uint8_t value) { return number(value, 1); }
    ByteWriter& u16(std::uint16_t value) { return number(value, 2); }
    ByteWriter& u32(std::uint32_t value) { return number(value, 4); }
    ByteWriter& u48(std::uint64_t value) { return number(value, 6); }
    ByteWriter& u64(std::uint64_t value) { return number(value, 8); }
    ByteWriter& i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }
    ByteWriter& i64(std::int64_t value) { return u64(static_cast<std::uint64_t>(value)); }
    ByteWriter& u16_be(std::uint16_t value) { return u16(__builtin_bswap16(value)); }
    ByteWriter& u32_be(std::uint32_t value) { return u32(__builtin_bswap32(value)); }
    ByteWriter& bytes(ByteView bytes);
    ByteWriter& zeros(std::size_t count);
    ByteWriter& guid(const Guid& id) { return bytes(id.bytes); }
    /// Without length or terminator.
    ByteWriter& utf16(std::u16string_view text);
    /// Makes room for that many bytes in all, so that a large record grows without copies.
    void reserve(std::size_t size);

    std::size_t size() const { return size_; }
    ByteView view() const { return ByteView(bytes_).first(size_); }
    /// Hands the bytes over and leaves the writer empty.
    SecretBytes take();

private:
    /// Where the next `count` bytes go.
    std::uint8_t* extend(std::size_t count)
    {
        if (bytes_.size() - size_ < count)
            grow(count);
        std::uint8_t* const at = bytes_.data() + size_;
        size_ += count;
        return at;
    }
    void grow(std::size_t count);
    ByteWriter& number(std::uint64_t value, std::size_t size)
    {
        std::uint8_t* const at = extend(size);
        for (std::size_t i = 0; i < size; ++i)
            at[i] = static_cast<std::uint8_t>(value >> 8 * i);
        return *this;
    }

    SecretBytes bytes_; ///< Those from `size_` on are room to grow into.
    std::size_t size_ = 0;
};

} // namespace dori
