#include "base/error.h"
#include "base/json.h"

#include <charconv>
#include <cstdlib>

namespace dori {
namespace {

constexpr int kDeepestNesting = 200;
constexpr const char16_t* kBlanks = u" \t\r\n";
constexpr const char16_t* kSeparators = u" \t\r\n,";
constexpr const char16_t* kHexDigits = u"0123456789abcdefABCDEF";

/// The letter after a backslash, and the character that the pair stands for.
constexpr std::u16string_view kEscapeLetters = u"\"\\/bfnrt";
constexpr std::u16string_view kEscapedCharacters = u"\"\\/\b\f\n\r\t";

std::uint64_t HexValue(const xstring& digits)
{
    return std::strtoull(digits.native().c_str(), nullptr, 16);
}

class Parser {
public:
    explicit Parser(const xstring& text) : text_(text) {}

    json_object object(int depth)
    {
        skip(kBlanks);
        if (!take(u"{"))
            throw app_error(u"json_object parser : illegal object starting character (must be '{').\n" +
                            rest());
        json_object result;
        for (skip(kBlanks); !take(u"}"); skip(kSeparators)) {
            if (at_end())
                throw app_error(u"json_object parser : object closing character '}' not found.");
            xstring name = member_name();
            result.add(std::move(name), value(depth));
        }
        return result;
    }

private:
    bool at_end() const { return position_ >= text_.length(); }
    char16_t next() const { return text_[position_]; }
    xstring rest() const { return text_.substring(position_); }

    /// Moves over a run of the set's characters and returns it.
    xstring skip(const xstring& set)
    {
        const int start = position_;
        position_ = std::min(text_.find_first_not_of(set, start), text_.length());
        return text_.substring(start, position_ - start);
    }

    bool take(std::u16string_view word)
    {
        const bool found = text_.view().substr(position_).starts_with(word);
        position_ += found ? static_cast<int>(word.size()) : 0;
        return found;
    }

    /// From just after the opening quote.
    xstring quoted(const char16_t* unclosed)
    {
        int end = position_;
        while (end < text_.length() && text_[end] != u'"')
            end += text_[end] == u'\\' ? 2 : 1;
        if (end >= text_.length())
            throw app_error(unclosed);
        const xstring escaped = text_.substring(position_, end - position_);
        position_ = end + 1;
        return JsonUnescape(escaped);
    }

    xstring member_name()
    {
        if (!take(u"\""))
            throw app_error(u"json_element parser : element name must start with \".\n" + rest());
        xstring name = quoted(u"json_value parser : invalid element name.");
        const int colon = text_.find(u':', position_);
        if (colon == xstring::npos)
            throw app_error(u"json_object parser : No ':' separator.");
        position_ = colon + 1;
        return name;
    }

    json_array array(int depth)
    {
        if (!take(u"["))
            throw app_error(u"json_array parser : illegal array starting character (must be '[').\n" +
                            rest());
        json_array result;
        for (skip(kBlanks); !take(u"]"); skip(kSeparators)) {
            if (at_end())
                throw app_error(u"json_array parser : array closing character ']' not found.");
            result.add(value(depth));
        }
        return result;
    }

    json_value value(int depth)
    {
        if (depth > kDeepestNesting)
            throw app_error(u"json_value parser : the values are nested too deeply.");
        skip(kBlanks);
        if (next() == u'{')
            return object(depth + 1);
        if (next() == u'[')
            return array(depth + 1);
        if (take(u"\""))
            return quoted(u"json_value parser : invalid string value.");
        if (take(u"true"))
            return true;
        if (take(u"false"))
            return false;
        if (take(u"null"))
            return {};
        return take(u"0x") ? hexadecimal() : number();
    }

    json_value hexadecimal()
    {
        const xstring digits = skip(kHexDigits);
        if (digits.empty() || at_end())
            throw app_error(u"json_value parser : invalid hexadecimal value.");
        return static_cast<std::int64_t>(HexValue(digits));
    }

    json_value number()
    {
        const xstring sign = take(u"-") ? u"-" : u"";
        if (next() < u'0' || next() > u'9')
            throw app_error(u"json_value parser : unrecognized value.");
        const xstring run = skip(u"0123456789.+-eE");
        if (at_end())
            throw app_error(u"json_value parser : invalid numeric value.");
        const NarrowText digits = (sign + run).native();
        if (run.find_first_of(u".+-eE") == xstring::npos)
            return std::int64_t{std::strtoll(digits.c_str(), nullptr, 0)};
        double real = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), real);
        return real;
    }

    const xstring& text_;
    int position_ = 0;
};

} // namespace

json_object::json_object(const xstring& text) : json_object(Parser(text).object(0)) {}

xstring JsonEscape(const xstring& text)
{
    xstring escaped;
    for (const char16_t unit : text) {
        if (const auto index = kEscapedCharacters.find(unit); index != kEscapedCharacters.npos)
            (escaped += u'\\') += kEscapeLetters[index];
        else if (unit < u' ' || unit > u'~')
            escaped += Format(u"\\u%04x", unit);
        else
            escaped += unit;
    }
    return escaped;
}

xstring JsonUnescape(const xstring& text)
{
    constexpr int kCodeDigits = 4;
    xstring plain;
    for (int i = 0; i < text.length(); ++i) {
        if (text[i] != u'\\') {
            plain += text[i];
        } else if (++i == text.length()) {
            break;
        } else if (text[i] != u'u') {
            const auto index = kEscapeLetters.find(text[i]);
            plain += index == kEscapeLetters.npos ? text[i] : kEscapedCharacters[index];
        } else {
            const xstring digits = text.substring(i + 1, kCodeDigits);
            if (digits.length() < kCodeDigits)
                break;
            if (digits.find_first_not_of(kHexDigits) != xstring::npos)
                plain += u"u" + digits;
            else if (const auto unit = static_cast<char16_t>(HexValue(digits)))
                plain += unit;
            i += kCodeDigits;
        }
    }
    return plain;
}

} // namespace dori
