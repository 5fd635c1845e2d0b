#pragma once

#include "base/bytes.h"
#include "base/xdatablock.h"
#include "base/xstring.h"

#include <array>
#include <optional>
#include <string_view>

namespace dori {

class EncoderBase {
public:
    virtual xstring encode(ByteView bytes) const = 0;
    virtual xdatablock decode(std::u16string_view text) const = 0;

    /// Puts the separator between lines of `line_length` characters; a length of 0 or less gives one line.
    xstring encode_lines(ByteView bytes, int line_length, const xstring& separator) const;

protected:
    ~EncoderBase() = default;
};

/// RFC 4648, always with padding. Decoding never fails: it drops every character outside the alphabet.
class Encoder64Base : public EncoderBase {
public:
    xstring encode(ByteView bytes) const override;
    xdatablock decode(std::u16string_view text) const override;

protected:
    explicit Encoder64Base(std::u16string_view alphabet);
    ~Encoder64Base() = default;

private:
    std::u16string_view alphabet_;
    std::array<int8_t, 256> values_;
};

class EncoderBase64 final : public Encoder64Base {
public:
    EncoderBase64() : Encoder64Base(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") {}
};

class EncoderBase64Url final : public Encoder64Base {
public:
    EncoderBase64Url() : Encoder64Base(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") {}
};

/// Nothing when the length is odd or a character is no hexadecimal digit.
std::optional<SecretBytes> HexToBinary(std::u16string_view text);

} // namespace dori
