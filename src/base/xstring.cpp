#include "base/xstring.h"

#include "base/letters.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace dori {
namespace {

using Units = std::char_traits<char16_t>;

constexpr int kCapacityStep = 16;
constexpr int kLongestText = 1 << 30;

int CheckedLength(std::size_t length)
{
    if (length > kLongestText)
        throw std::length_error("The text is too long.");
    return static_cast<int>(length);
}

void WipeUnits(char16_t* units, int count) noexcept
{
    Wipe(units, static_cast<std::size_t>(count) * sizeof(char16_t));
}

locale_t UnicodeLocale()
{
    static const locale_t locale = [] {
        const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        return unicode ? unicode : newlocale(LC_CTYPE_MASK, "C", nullptr);
    }();
    return locale;
}

} // namespace

xstring::xstring(const char16_t* text) : xstring(std::u16string_view(text ? text : u"")) {}

xstring::xstring(const char* text) : xstring(ConvertToUtf16(text ? text : "")) {}

xstring::xstring(const xstring& other) : xstring(other.view()) {}

xstring::xstring(std::u16string_view text)
{
    if (text.empty())
        return;
    reserve(CheckedLength(text.size()));
    length_ = static_cast<int>(text.copy(text_, text.size()));
    text_[length_] = 0;
}

xstring::xstring(int count, char16_t unit)
{
    for (int i = 0; i < count; ++i)
        *this += unit;
}

xstring::xstring(xstring&& other) noexcept
    : text_(std::exchange(other.text_, nullptr)), length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{}

xstring& xstring::operator=(const xstring& other)
{
    return *this = xstring(other);
}

xstring& xstring::operator=(xstring&& other) noexcept
{
    if (this != &other) {
        release();
        text_ = std::exchange(other.text_, nullptr);
        length_ = std::exchange(other.length_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

xstring::~xstring()
{
    release();
}

void xstring::release() noexcept
{
    WipeUnits(text_, length_);
    delete[] text_;
}

void xstring::reserve(int length)
{
    if (length < capacity_ || length <= 0)
        return;
    // Growing by half keeps a long run of appends linear.
    const int capacity =
        (std::max(CheckedLength(length), length_ + length_ / 2) / kCapacityStep + 1) * kCapacityStep;
    auto* text = new char16_t[capacity];
    Units::copy(text, c_str(), length_ + 1);
    release();
    text_ = text;
    capacity_ = capacity;
}

void xstring::truncate(int length) noexcept
{
    WipeUnits(text_ + length, length_ - length);
    length_ = length;
}

void xstring::clear() noexcept
{
    *this = xstring();
}

void xstring::assign(const char16_t* text, int count)
{
    int length = 0;
    while (length < count && text[length] != 0)
        ++length;
    *this = xstring(std::u16string_view(text, length));
}

char16_t xstring::operator[](int position) const
{
    if (position < 0 || position > length_)
        std::abort();
    return c_str()[position];
}

char16_t& xstring::operator[](int position)
{
    if (position < 0 || position > length_)
        std::abort();
    if (!text_)
        reserve(1);
    return text_[position];
}

xstring xstring::substring(int position, int count) const
{
    if (position < 0 || position >= length_ || count <= 0)
        return {};
    return view().substr(position, count);
}

xstring xstring::right(int count) const
{
    return substring(std::max(0, length_ - count));
}

xstring& xstring::operator+=(char16_t unit)
{
    reserve(length_ + 1);
    text_[length_++] = unit;
    text_[length_] = 0;
    return *this;
}

xstring& xstring::insert(int position, const xstring& text)
{
    if (text.empty())
        return *this;
    if (&text == this)
        return insert(position, xstring(text));
    position = std::clamp(position, 0, length_);
    reserve(CheckedLength(view().size() + text.view().size()));
    Units::move(text_ + position + text.length_, text_ + position, length_ - position + 1);
    Units::copy(text_ + position, text.text_, text.length_);
    length_ += text.length_;
    return *this;
}

xstring& xstring::erase(int position, int count)
{
    if (position < 0 || position >= length_ || count <= 0)
        return *this;
    count = std::min(count, length_ - position);
    Units::move(text_ + position, text_ + position + count, length_ - position - count);
    truncate(length_ - count);
    return *this;
}

xstring& xstring::replace(const xstring& what, const xstring& with)
{
    if (what.empty())
        return *this;
    xstring result;
    int from = 0;
    for (int hit; (hit = find(what, from)) != npos; from = hit + what.length_)
        (result += substring(from, hit - from)) += with;
    if (from != 0)
        *this = std::move(result += substring(from));
    return *this;
}

xstring& xstring::make_lower()
{
    std::transform(text_, text_ + length_, text_, ToLower);
    return *this;
}

xstring& xstring::make_upper()
{
    std::transform(text_, text_ + length_, text_, ToUpper);
    return *this;
}

xstring& xstring::trim_left()
{
    return erase(0, static_cast<int>(std::find_if_not(begin(), end(), IsWhiteSpace) - begin()));
}

xstring& xstring::trim_right()
{
    int length = length_;
    while (length > 0 && IsWhiteSpace(text_[length - 1]))
        --length;
    truncate(length);
    return *this;
}

xstring& xstring::trim_and_collapse()
{
    trim();
    std::replace_if(text_, text_ + length_, IsWhiteSpace, u' ');
    const auto both_blank = [](char16_t a, char16_t b) { return a == u' ' && b == u' '; };
    truncate(static_cast<int>(std::unique(text_, text_ + length_, both_blank) - text_));
    return *this;
}

xstring& xstring::shorten()
{
    constexpr int kLongest = 64;
    const xstring ellipsis = u"...";
    if (length_ > kLongest)
        erase(kLongest - ellipsis.length_) += ellipsis;
    return *this;
}

xstring operator+(xstring left, const xstring& right)
{
    return std::move(left += right);
}

xstring operator+(xstring left, char16_t right)
{
    return std::move(left += right);
}

xstring Join(const std::vector<xstring>& items, const xstring& separator)
{
    xstring joined;
    for (const xstring& item : items) {
        if (&item != items.data())
            joined += separator;
        joined += item;
    }
    return joined;
}

std::ostream& operator<<(std::ostream& stream, const xstring& text)
{
    return stream << text.native();
}

bool IsLetter(char16_t unit)
{
    return iswalpha_l(unit, UnicodeLocale()) != 0;
}

char16_t ToLower(char16_t unit)
{
    return static_cast<char16_t>(towlower_l(unit, UnicodeLocale()));
}

char16_t ToUpper(char16_t unit)
{
    return static_cast<char16_t>(towupper_l(unit, UnicodeLocale()));
}

} // namespace dori
