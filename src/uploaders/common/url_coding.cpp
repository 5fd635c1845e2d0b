#include "uploaders/common/url_coding.h"

#include "base/format.h"

#include <charconv>

namespace velkarn::uploader {
namespace {

constexpr std::string_view kUrlCharacters = "% <>[\\]^`{|}\"";
constexpr std::string_view kComponentCharacters = "% <>[\\]^`{|}\";,/?:@&=+$#";
constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

bool IsIn(std::string_view set, char character)
{
    return set.find(character) != set.npos;
}

xstring Encode(std::string_view bytes, bool (*wanted)(char))
{
    NarrowText encoded;
    encoded.reserve(3 * bytes.size());
    for (const char byte : bytes) {
        if (wanted(byte))
            encoded += Format(u"%%%02X", static_cast<std::uint8_t>(byte)).native();
        else
            encoded += byte;
    }
    return xstring::from_native(encoded);
}

xstring Decode(const xstring& text, bool (*wanted)(char))
{
    const NarrowText bytes = text.native();
    NarrowText decoded;
    decoded.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char* digits = bytes.data() + i + 1;
        std::uint8_t byte = 0;
        const bool is_code = bytes[i] == '%' && i + 2 < bytes.size() &&
                             std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2;
        if (is_code && wanted(static_cast<char>(byte))) {
            decoded += static_cast<char>(byte);
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    return xstring::from_native(decoded);
}

} // namespace

xstring PercentEncode(std::string_view bytes)
{
    return Encode(bytes, [](char byte) { return !IsIn(kUnreserved, byte); });
}

xstring UrlEscapeComponent(const xstring& text)
{
    return Encode(text.native(), [](char byte) { return IsIn(kComponentCharacters, byte); });
}

xstring UrlUnescape(const xstring& text)
{
    return Decode(text, [](char byte) { return IsIn(kUrlCharacters, byte); });
}

xstring UrlUnescapeComponent(const xstring& text)
{
    return Decode(xstring(text).replace(u"+", u" "), [](char) { return true; });
}

UrlQuery ParseUrlQuery(const xstring& target)
{
    const int mark = std::min(target.find(u'?'), target.length());
    UrlQuery query{UrlUnescape(target.left(mark))};
    for (const xstring& piece : target.substring(mark + 1).split(u"&")) {
        const int equals = std::min(piece.find(u'='), piece.length());
        query.parameters.emplace(piece.left(equals), UrlUnescapeComponent(piece.substring(equals + 1)));
    }
    return query;
}

} // namespace velkarn::uploader
