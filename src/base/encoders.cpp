#include "base/encoders.h"

#include <algorithm>

namespace dori {
namespace {

constexpr int8_t kNoDigit = -1;

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return kNoDigit;
}

} // namespace

xstring EncoderBase::encode_lines(ByteView bytes, int line_length, const xstring& separator) const
{
    xstring text = encode(bytes);
    if (line_length <= 0)
        return text;
    xstring lines;
    for (int start = 0; start < text.length(); start += line_length) {
        if (start > 0)
            lines += separator;
        lines += text.substring(start, line_length);
    }
    return lines;
}

Encoder64Base::Encoder64Base(std::u16string_view alphabet) : alphabet_(alphabet)
{
    values_.fill(kNoDigit);
    for (size_t value = 0; value < alphabet.size(); ++value)
        values_[alphabet[value]] = static_cast<int8_t>(value);
}

xstring Encoder64Base::encode(ByteView bytes) const
{
    xstring text;
    while (!bytes.empty()) {
        const size_t count = std::min<size_t>(bytes.size(), 3);
        uint32_t group = 0;
        for (size_t i = 0; i < count; ++i)
            group |= uint32_t{bytes[i]} << (16 - 8 * i);
        for (size_t i = 0; i < 4; ++i)
            text += i <= count ? alphabet_[(group >> (18 - 6 * i)) & 63] : u'=';
        bytes = bytes.subspan(count);
    }
    return text;
}

xdatablock Encoder64Base::decode(std::u16string_view text) const
{
    SecretBytes bytes;
    uint32_t bits = 0;
    int bit_count = 0;
    for (const char16_t c : text) {
        if (c >= values_.size() || values_[c] == kNoDigit)
            continue;
        bits = bits << 6 | static_cast<uint32_t>(values_[c]);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> bit_count));
        }
    }
    return xdatablock(bytes);
}

std::optional<SecretBytes> HexToBinary(std::u16string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    SecretBytes bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high == kNoDigit || low == kNoDigit)
            return std::nullopt;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

} // namespace dori
