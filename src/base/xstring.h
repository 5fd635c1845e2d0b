#pragma once

#include "base/bytes.h"

#include <compare>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace dori {

/// The text type of the whole suite: UTF-16, always followed by a zero. Every unit that stops being text is
/// wiped, so a password leaves nothing behind. Positions count code units.
class xstring {
public:
    static constexpr int npos = 0x7FFFFFFF;

    xstring() noexcept = default;
    xstring(const char16_t* text);
    xstring(std::u16string_view text);
    /// UTF-8 when the bytes are that, else Windows-1252. For a path or an argument use `from_native`.
    xstring(const char* text);
    xstring(int count, char16_t unit);
    xstring(std::nullptr_t) = delete;
    xstring(const xstring& other);
    xstring(xstring&& other) noexcept;
    xstring& operator=(const xstring& other);
    xstring& operator=(xstring&& other) noexcept;
    virtual ~xstring();

    /// File names, arguments and our own UTF-8 files, without loss: a byte that is not UTF-8 stands as one of
    /// U+DC80..U+DCFF, and `native` gives it back.
    static xstring from_native(std::string_view bytes);
    NarrowText native() const;

    /// A leading byte-order mark is dropped; what is not UTF-8 becomes U+FFFD.
    static xstring from_utf8(std::string_view bytes);
    /// Always valid UTF-8, without a byte-order mark; a lone surrogate becomes U+FFFD.
    NarrowText utf8() const;

    /// Windows-1252. `ansi` writes "?" for what that cannot express.
    static xstring from_ansi(std::string_view bytes);
    NarrowText ansi() const;

    /// An odd last byte is dropped.
    static xstring from_utf16le(ByteView bytes);
    SecretBytes utf16le() const;

    /// Text of unknown encoding, up to its first zero: UTF-8 when it is that, else Windows-1252.
    static xstring ConvertToUtf16(std::string_view bytes);
    static NarrowText ConvertToUtf8(std::u16string_view text);
    static bool is_utf8(ByteView bytes, int* mark_length = nullptr);
    /// Text without a byte-order mark is recognised by its zero bytes: at most of the even positions or at
    /// most of the odd ones, and at few of the others.
    static bool is_utf16(ByteView bytes, int* mark_length = nullptr);

    /// At most `count` units or bytes, stopping at a zero.
    void assign(const char16_t* text, int count);
    void assign(const char* text, int count);

    int length() const noexcept { return length_; }
    bool empty() const noexcept { return length_ == 0; }
    const char16_t* c_str() const noexcept { return text_ ? text_ : u""; }
    std::u16string_view view() const noexcept { return {c_str(), static_cast<std::size_t>(length_)}; }
    operator std::u16string_view() const noexcept { return view(); }
    const char16_t* begin() const noexcept { return c_str(); }
    const char16_t* end() const noexcept { return c_str() + length_; }
    /// Position `length()` reads as zero; anything further out ends the program.
    char16_t operator[](int position) const;
    char16_t& operator[](int position);

    xstring substring(int position, int count = npos) const;
    xstring left(int count) const { return substring(0, count); }
    xstring right(int count = 2) const;

    xstring& operator+=(const xstring& text) { return insert(length_, text); }
    xstring& operator+=(char16_t unit);
    xstring& insert(int position, const xstring& text);
    xstring& insert(const xstring& text) { return insert(0, text); }
    xstring& erase(int position, int count = npos);
    void clear() noexcept;
    void reserve(int length);
    /// Replaces every occurrence; inserted text is not searched again.
    xstring& replace(const xstring& what, const xstring& with);
    xstring& make_lower();
    xstring& make_upper();
    /// White space is the units 7 to 13 and the blank.
    xstring& trim_left();
    xstring& trim_right();
    xstring& trim() { return trim_right().trim_left(); }
    /// Trims, and makes each inner run of white space one blank.
    xstring& trim_and_collapse();
    /// Cuts a text of more than 64 units to 61 and "...".
    xstring& shorten();

    // Searches and comparisons follow the case rule of the object that they are called on.

    /// An empty text is found at `from`, when that lies inside the text.
    int find(const xstring& what, int from = 0) const;
    int find(char16_t unit, int from = 0) const;
    int find_first_of(const xstring& set, int from = 0, bool forward = true) const;
    int find_first_not_of(const xstring& set, int from = 0, bool forward = true) const;
    int find_last_of(const xstring& set) const { return find_first_of(set, npos, false); }
    bool contains(const xstring& what) const { return find(what) != npos; }
    bool contains(char16_t unit) const { return find(unit) != npos; }
    bool starts_with(const xstring& prefix) const;
    bool starts_with(char16_t unit) const { return starts_with(xstring(1, unit)); }
    bool ends_with(const xstring& suffix) const;
    bool ends_with(char16_t unit) const { return ends_with(xstring(1, unit)); }

    /// Negative, zero or positive, by unsigned code units.
    int compare(std::u16string_view other) const noexcept;
    bool operator==(const xstring& other) const noexcept { return compare(other) == 0; }
    bool operator==(std::u16string_view other) const noexcept { return compare(other) == 0; }
    bool operator==(const char16_t* other) const noexcept { return compare(other) == 0; }
    /// Compares the UTF-8 form with the bytes as they are.
    bool operator==(const char* other) const { return compare(from_native(other)) == 0; }
    std::weak_ordering operator<=>(const xstring& other) const noexcept { return compare(other) <=> 0; }

    /// The pieces between runs of separators; none is empty.
    std::vector<xstring> split(const xstring& separators) const;
    /// The items of a comma-separated list, empty ones included; an item in double quotes may hold commas.
    std::vector<xstring> split_quoted() const;

protected:
    virtual bool ignores_case() const noexcept { return false; }

private:
    void truncate(int length) noexcept;
    void release() noexcept;
    int scan(const xstring& set, int from, bool forward, bool member) const;

    char16_t* text_ = nullptr;
    int length_ = 0;
    int capacity_ = 0;
};

/// The same string, searched and compared without regard to the case of A to Z. Never for paths.
class xstring_nocase : public xstring {
public:
    using xstring::xstring;
    xstring_nocase() noexcept = default;
    xstring_nocase(xstring text) noexcept : xstring(std::move(text)) {}

protected:
    bool ignores_case() const noexcept override { return true; }
};

xstring operator+(xstring left, const xstring& right);
xstring operator+(xstring left, char16_t right);
xstring Join(const std::vector<xstring>& items, const xstring& separator);

/// Writes the native form.
std::ostream& operator<<(std::ostream& stream, const xstring& text);

constexpr bool IsWhiteSpace(char16_t unit)
{
    return (unit >= u'\a' && unit <= u'\r') || unit == u' ';
}

/// The case mapping of all scripts, whatever the user's locale.
char16_t ToLower(char16_t unit);
char16_t ToUpper(char16_t unit);

} // namespace dori

template <>
struct std::hash<dori::xstring> {
    std::size_t operator()(const dori::xstring& text) const noexcept
    {
        return std::hash<std::u16string_view>()(text.view());
    }
};
