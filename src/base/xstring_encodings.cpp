#include "base/error.h"
#include "base/xstring.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace dori {
namespace {

constexpr std::size_t kLongestConversion = 0x1000000;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;
constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kHighSurrogates = 0xD800;
constexpr char16_t kLowSurrogates = 0xDC00;
constexpr char16_t kPastSurrogates = 0xE000;
constexpr char32_t kSupplementaryPlanes = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char16_t kPastAscii = 0x80;

/// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; its five unassigned bytes keep their own number.
constexpr std::array<char16_t, 32> kAnsiExtras = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

/// What happens to bytes that are not UTF-8, and to the lone surrogates that stand for them.
enum class Strays { Escape, Replace };

bool IsSurrogate(char32_t point)
{
    return point >= kHighSurrogates && point < kPastSurrogates;
}

/// The length of the sequence at the front, judged by its bit patterns alone; 0 when there is none.
int SequenceLength(ByteView bytes)
{
    const int length = std::countl_one(bytes[0]);
    if (length == 0)
        return 1;
    if (length == 1 || length > 4 || bytes.size() < static_cast<std::size_t>(length))
        return 0;
    for (int i = 1; i < length; ++i)
        if (std::countl_one(bytes[i]) != 1)
            return 0;
    return length;
}

/// The code point of a sequence of two to four bytes; 0 when it is overlong or names no character.
char32_t CodePoint(ByteView sequence)
{
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, kSupplementaryPlanes};
    char32_t point = sequence[0] & (0x7F >> sequence.size());
    for (const std::uint8_t byte : sequence.subspan(1))
        point = point << 6 | (byte & 0x3F);
    return point < kSmallest[sequence.size()] || point > kLastCodePoint || IsSurrogate(point) ? 0 : point;
}

xstring DecodeUtf8(ByteView bytes, Strays strays)
{
    xstring text;
    text.reserve(static_cast<int>(std::min(bytes.size(), kLongestConversion)));
    while (!bytes.empty()) {
        int length = SequenceLength(bytes);
        const char32_t point = length > 1 ? CodePoint(bytes.first(length)) : 0;
        if (length == 1) {
            text += static_cast<char16_t>(bytes[0]);
        } else if (point == 0) {
            text +=
                strays == Strays::Escape ? static_cast<char16_t>(kLowSurrogates + bytes[0]) : kReplacement;
            length = 1;
        } else if (point < kSupplementaryPlanes) {
            text += static_cast<char16_t>(point);
        } else {
            text += static_cast<char16_t>(kHighSurrogates + ((point - kSupplementaryPlanes) >> 10));
            text += static_cast<char16_t>(kLowSurrogates + (point & 0x3FF));
        }
        bytes = bytes.subspan(length);
    }
    return text;
}

template <typename Emit>
void EmitUtf8(std::u16string_view text, Strays strays, Emit emit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        if (IsSurrogate(point)) {
            const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
            const char32_t byte = point - kLowSurrogates;
            if (point < kLowSurrogates && IsSurrogate(next) && next >= kLowSurrogates) {
                point = kSupplementaryPlanes + ((point - kHighSurrogates) << 10) + (next - kLowSurrogates);
                ++i;
            } else if (strays == Strays::Escape && byte >= kPastAscii && byte <= 0xFF) {
                emit(byte);
                continue;
            } else {
                point = kReplacement;
            }
        }
        const int trailing = (point >= kPastAscii) + (point >= 0x800) + (point >= kSupplementaryPlanes);
        constexpr char32_t kLeadBits[] = {0, 0xC0, 0xE0, 0xF0};
        emit(kLeadBits[trailing] | point >> 6 * trailing);
        for (int rest = trailing - 1; rest >= 0; --rest)
            emit(0x80 | (point >> 6 * rest & 0x3F));
    }
}

NarrowText EncodeUtf8(std::u16string_view text, Strays strays)
{
    // Measured first, because growing would leave an unwiped copy behind.
    std::size_t size = 0;
    EmitUtf8(text, strays, [&](char32_t) { ++size; });
    NarrowText bytes;
    bytes.resize(size);
    char* out = bytes.data();
    EmitUtf8(text, strays, [&](char32_t byte) { *out++ = static_cast<char>(byte); });
    return bytes;
}

bool HasUtf8Mark(ByteView bytes)
{
    return AsChars(bytes).starts_with("\xEF\xBB\xBF");
}

bool HasUtf16Mark(ByteView bytes)
{
    return AsChars(bytes).starts_with("\xFF\xFE") || AsChars(bytes).starts_with("\xFE\xFF");
}

} // namespace

xstring xstring::from_native(std::string_view bytes)
{
    return DecodeUtf8(AsBytes(bytes), Strays::Escape);
}

NarrowText xstring::native() const
{
    return EncodeUtf8(view(), Strays::Escape);
}

xstring xstring::from_utf8(std::string_view bytes)
{
    xstring text = DecodeUtf8(AsBytes(bytes), Strays::Replace);
    if (text.starts_with(kByteOrderMark) || text.starts_with(kSwappedByteOrderMark))
        text.erase(0, 1);
    return text;
}

NarrowText xstring::utf8() const
{
    return ConvertToUtf8(view());
}

xstring xstring::from_ansi(std::string_view bytes)
{
    xstring text;
    for (const std::uint8_t byte : AsBytes(bytes)) {
        const std::size_t extra = byte - kPastAscii;
        text += extra < kAnsiExtras.size() ? kAnsiExtras[extra] : static_cast<char16_t>(byte);
    }
    return text;
}

NarrowText xstring::ansi() const
{
    NarrowText bytes;
    bytes.reserve(length_);
    for (const char16_t unit : *this) {
        const auto extra = std::find(kAnsiExtras.begin(), kAnsiExtras.end(), unit);
        if (extra != kAnsiExtras.end())
            bytes += static_cast<char>(kPastAscii + (extra - kAnsiExtras.begin()));
        else if (unit < kPastAscii || (unit >= kPastAscii + kAnsiExtras.size() && unit <= 0xFF))
            bytes += static_cast<char>(unit);
        else
            bytes += '?';
    }
    return bytes;
}

xstring xstring::from_utf16le(ByteView bytes)
{
    xstring text;
    const std::size_t units = bytes.size() / 2;
    text.reserve(static_cast<int>(std::min(units, kLongestConversion)));
    if (units <= kLongestConversion) {
        // Room for all of it is there, so the units go in without a check each.
        for (std::size_t i = 0; i < units; ++i)
            text.text_[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        if (units > 0) {
            text.length_ = static_cast<int>(units);
            text.text_[units] = 0;
        }
        return text;
    }
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    return text;
}

SecretBytes xstring::utf16le() const
{
    SecretBytes bytes(2 * view().size());
    for (int i = 0; i < length_; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(text_[i]);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(text_[i] >> 8);
    }
    return bytes;
}

xstring xstring::ConvertToUtf16(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.size() > kLongestConversion)
        throw app_error(u"(xstring::ConvertToUtf16) Conversion error: input string is too long.");
    return is_utf8(AsBytes(bytes)) ? from_utf8(bytes) : from_ansi(bytes);
}

NarrowText xstring::ConvertToUtf8(std::u16string_view text)
{
    if (text.size() > kLongestConversion)
        throw app_error(u"(xstring::ConvertToUtf8) Conversion error: input string is too long.");
    return EncodeUtf8(text.substr(text.starts_with(kByteOrderMark)), Strays::Replace);
}

void xstring::assign(const char* text, int count)
{
    const std::size_t limit = std::max(count, 0);
    if (limit > kLongestConversion)
        throw app_error(u"(xstring::assign) Conversion error: input string is too long.");
    *this = ConvertToUtf16({text, strnlen(text, limit)});
}

bool xstring::is_utf8(ByteView bytes, int* mark_length)
{
    if (mark_length)
        *mark_length = HasUtf8Mark(bytes) ? 3 : 0;
    if (HasUtf8Mark(bytes))
        return true;
    for (int length; !bytes.empty(); bytes = bytes.subspan(length))
        if ((length = SequenceLength(bytes)) == 0)
            return false;
    return true;
}

bool xstring::is_utf16(ByteView bytes, int* mark_length)
{
    if (mark_length)
        *mark_length = HasUtf16Mark(bytes) ? 2 : 0;
    if (HasUtf16Mark(bytes) || HasUtf8Mark(bytes))
        return HasUtf16Mark(bytes);

    // In UTF-16 the zeros are the upper halves of the characters below U+0100, so they fill one side of most
    // pairs and almost none of the other. A stray zero in narrow text is no such evidence.
    const std::size_t pairs = bytes.size() / 2;
    std::size_t zeros[2] = {};
    for (std::size_t i = 0; i < pairs * 2; ++i)
        zeros[i % 2] += bytes[i] == 0;
    const std::size_t many = std::max(zeros[0], zeros[1]);
    const std::size_t few = std::min(zeros[0], zeros[1]);
    return 2 * many > pairs && 8 * few <= pairs;
}

} // namespace dori
