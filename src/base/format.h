#pragma once

#include "base/xstring.h"

#include <concepts>
#include <initializer_list>

namespace dori {

/// One argument of `Format`. It knows its own type, so no pattern can make the formatter misread memory.
class FormatArgument {
public:
    enum class Type { Signed, Unsigned, Real, Text };

    template <std::integral T>
    FormatArgument(T value)
        : type_(std::is_signed_v<T> ? Type::Signed : Type::Unsigned),
          integer_(static_cast<std::uint64_t>(value)), size_(sizeof(T))
    {}
    template <typename T>
    requires std::is_enum_v<T> FormatArgument(T value)
        : FormatArgument(static_cast<std::underlying_type_t<T>>(value))
    {}
    FormatArgument(double value) : type_(Type::Real), real_(value) {}
    FormatArgument(xstring text) : text_(std::move(text)) {}
    FormatArgument(const char16_t* text) : text_(text) {}
    FormatArgument(std::u16string_view text) : text_(text) {}
    FormatArgument(const char* text) : text_(xstring::from_native(text)) {}
    FormatArgument(const std::string& text) : text_(xstring::from_native(text)) {}

    Type type() const { return type_; }
    std::int64_t as_signed() const { return static_cast<std::int64_t>(integer_); }
    /// A negative value keeps the width of its own type.
    std::uint64_t as_unsigned() const;
    double as_real() const;
    const xstring& text() const { return text_; }

private:
    Type type_ = Type::Text;
    std::uint64_t integer_ = 0;
    std::size_t size_ = 0;
    double real_ = 0;
    xstring text_;
};

using FormatArguments = std::initializer_list<FormatArgument>;

/// Formats in the manner of printf, safely enough for patterns that come from files. `%s` is a text and `%c`
/// a UTF-16 unit; size prefixes such as `I64` are accepted and make no difference. A conversion that is
/// unknown, or has no argument of its kind, stays as it is written.
xstring FormatList(const xstring& pattern, FormatArguments arguments);

template <typename... Arguments>
xstring Format(const xstring& pattern, const Arguments&... arguments)
{
    return FormatList(pattern, {FormatArgument(arguments)...});
}

} // namespace dori
