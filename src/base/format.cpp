#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace dori {
namespace {

using Type = FormatArgument::Type;

/// Keeps a hostile pattern from asking for gigabytes of padding.
constexpr int kLargestWidth = 1024;
constexpr int kDefaultDecimals = 6;

struct Conversion {
    xstring flags;
    int width = 0;
    std::optional<int> precision;
    char16_t letter = 0;
};

int TakeNumber(std::u16string_view& rest)
{
    int number = 0;
    for (; !rest.empty() && rest[0] >= u'0' && rest[0] <= u'9'; rest.remove_prefix(1))
        number = std::min(number * 10 + (rest[0] - u'0'), kLargestWidth);
    return number;
}

bool Take(std::u16string_view& rest, std::u16string_view text)
{
    const bool found = rest.starts_with(text);
    rest.remove_prefix(found ? text.size() : 0);
    return found;
}

/// Reads what follows a percent sign.
Conversion TakeConversion(std::u16string_view& rest)
{
    Conversion conversion;
    for (; !rest.empty() && xstring(u"-+ #0").contains(rest[0]); rest.remove_prefix(1))
        conversion.flags += rest[0];
    conversion.width = TakeNumber(rest);
    if (Take(rest, u"."))
        conversion.precision = TakeNumber(rest);
    for (const char16_t* size : {u"I64", u"I32", u"ll", u"l", u"hh", u"h", u"z"})
        if (Take(rest, size))
            break;
    if (!rest.empty()) {
        conversion.letter = rest[0];
        rest.remove_prefix(1);
    }
    return conversion;
}

template <typename... Arguments>
xstring Digits(const Arguments&... arguments)
{
    char buffer[2 * kLargestWidth];
    return xstring::from_ansi({buffer, std::to_chars(buffer, std::end(buffer), arguments...).ptr});
}

xstring Padded(const Conversion& conversion, const xstring& prefix, const xstring& body, bool number)
{
    const int missing = conversion.width - prefix.length() - body.length();
    if (conversion.flags.contains(u'-'))
        return prefix + body + xstring(missing, u' ');
    if (number && conversion.flags.contains(u'0'))
        return prefix + xstring(missing, u'0') + body;
    return xstring(missing, u' ') + prefix + body;
}

xstring Sign(const Conversion& conversion, bool negative)
{
    if (negative)
        return u"-";
    return conversion.flags.contains(u'+') ? u"+" : conversion.flags.contains(u' ') ? u" " : u"";
}

xstring FormatInteger(const Conversion& conversion, const FormatArgument& argument)
{
    const char16_t letter = ToLower(conversion.letter);
    const bool is_signed = letter == u'd' || letter == u'i';
    const bool negative = is_signed && argument.type() == Type::Signed && argument.as_signed() < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(argument.as_signed()) : argument.as_unsigned();

    xstring digits = Digits(magnitude, letter == u'x' ? 16 : letter == u'o' ? 8 : 10);
    digits.insert(xstring(conversion.precision.value_or(0) - digits.length(), u'0'));
    xstring prefix = is_signed ? Sign(conversion, negative) : xstring();
    if (letter == u'x' && conversion.flags.contains(u'#'))
        prefix = u"0x";
    xstring text = Padded(conversion, prefix, digits, !conversion.precision);
    return conversion.letter == u'X' ? text.make_upper() : text;
}

xstring FormatReal(const Conversion& conversion, double value)
{
    const auto style = conversion.letter == u'f'   ? std::chars_format::fixed
                       : conversion.letter == u'e' ? std::chars_format::scientific
                                                   : std::chars_format::general;
    const xstring digits = Digits(std::abs(value), style, conversion.precision.value_or(kDefaultDecimals));
    return Padded(conversion, Sign(conversion, std::signbit(value)), digits, true);
}

std::optional<xstring> Convert(const Conversion& conversion, const FormatArgument& argument)
{
    const bool integer = argument.type() == Type::Signed || argument.type() == Type::Unsigned;
    if (conversion.letter == u's' && argument.type() == Type::Text)
        return Padded(conversion, {}, argument.text().left(conversion.precision.value_or(xstring::npos)),
                      false);
    if (conversion.letter == u'c' && integer)
        return Padded(conversion, {}, xstring(1, static_cast<char16_t>(argument.as_unsigned())), false);
    if (xstring(u"diuoxX").contains(conversion.letter) && integer)
        return FormatInteger(conversion, argument);
    if (xstring(u"feg").contains(conversion.letter) && argument.type() != Type::Text)
        return FormatReal(conversion, argument.as_real());
    return std::nullopt;
}

} // namespace

std::uint64_t FormatArgument::as_unsigned() const
{
    return size_ < sizeof integer_ ? integer_ & ((std::uint64_t{1} << 8 * size_) - 1) : integer_;
}

double FormatArgument::as_real() const
{
    if (type_ == Type::Real)
        return real_;
    return type_ == Type::Signed ? static_cast<double>(as_signed()) : static_cast<double>(integer_);
}

xstring FormatList(const xstring& pattern, FormatArguments arguments)
{
    xstring result;
    const FormatArgument* next = arguments.begin();
    std::u16string_view rest = pattern;
    while (!rest.empty()) {
        const std::u16string_view start = rest;
        rest.remove_prefix(1);
        if (start[0] != u'%' || Take(rest, u"%")) {
            result += start[0];
            continue;
        }
        const Conversion conversion = TakeConversion(rest);
        const auto text = next != arguments.end() ? Convert(conversion, *next) : std::nullopt;
        if (text) {
            result += *text;
            ++next;
        } else {
            result += u'%';
            rest = start.substr(1);
        }
    }
    return result;
}

} // namespace dori
