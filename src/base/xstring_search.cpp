#include "base/xstring.h"

#include <algorithm>

namespace dori {
namespace {

constexpr char16_t FoldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

constexpr bool SameFolded(char16_t a, char16_t b)
{
    return FoldAscii(a) == FoldAscii(b);
}

} // namespace

int xstring::compare(std::u16string_view other) const noexcept
{
    if (!ignores_case())
        return view().compare(other);
    const auto [mine, theirs] = std::mismatch(begin(), end(), other.begin(), other.end(), SameFolded);
    if (mine == end() || theirs == other.end())
        return (mine != end()) - (theirs != other.end());
    return FoldAscii(*mine) - FoldAscii(*theirs);
}

int xstring::find(const xstring& what, int from) const
{
    if (from < 0 || from >= length_)
        return npos;
    if (what.empty())
        return from;
    const char16_t* hit = ignores_case()
                              ? std::search(begin() + from, end(), what.begin(), what.end(), SameFolded)
                              : std::search(begin() + from, end(), what.begin(), what.end());
    return hit == end() ? npos : static_cast<int>(hit - begin());
}

int xstring::find(char16_t unit, int from) const
{
    const bool fold = ignores_case();
    for (int i = std::max(from, 0); i < length_; ++i)
        if (text_[i] == unit || (fold && SameFolded(text_[i], unit)))
            return i;
    return npos;
}

int xstring::scan(const xstring& set, int from, bool forward, bool member) const
{
    if (set.empty())
        return npos;
    const bool fold = ignores_case();
    for (int i = forward ? from : std::min(from, length_ - 1); i >= 0 && i < length_; i += forward ? 1 : -1) {
        const char16_t unit = text_[i];
        const auto same = [&](char16_t other) {
            return unit == other || (fold && ToLower(unit) == ToLower(other));
        };
        if (std::any_of(set.begin(), set.end(), same) == member)
            return i;
    }
    return npos;
}

int xstring::find_first_of(const xstring& set, int from, bool forward) const
{
    return scan(set, from, forward, true);
}

int xstring::find_first_not_of(const xstring& set, int from, bool forward) const
{
    return scan(set, from, forward, false);
}

bool xstring::starts_with(const xstring& prefix) const
{
    if (!ignores_case())
        return view().starts_with(prefix.view());
    return prefix.length_ <= length_ && std::equal(prefix.begin(), prefix.end(), begin(), SameFolded);
}

bool xstring::ends_with(const xstring& suffix) const
{
    if (!ignores_case())
        return view().ends_with(suffix.view());
    return suffix.length_ <= length_ &&
           std::equal(suffix.begin(), suffix.end(), end() - suffix.length_, SameFolded);
}

std::vector<xstring> xstring::split(const xstring& separators) const
{
    std::vector<xstring> pieces;
    for (int from = 0; from < length_;) {
        const int to = std::min(find_first_of(separators, from), length_);
        if (to > from)
            pieces.push_back(substring(from, to - from));
        from = to + 1;
    }
    return pieces;
}

std::vector<xstring> xstring::split_quoted() const
{
    const xstring blanks = u" \t";
    const auto next = [this](char16_t unit, int from) { return std::min(find(unit, from), length_); };

    // Only the first item loses its leading blanks; a quote opens an item only right after its comma.
    std::vector<xstring> items;
    for (int from = find_first_not_of(blanks); from != npos && from <= length_;) {
        const bool quoted = from < length_ && text_[from] == u'"';
        if (quoted)
            ++from;
        const int to = next(quoted ? u'"' : u',', from);
        items.push_back(substring(from, to - from));
        from = next(u',', to) + 1;
    }
    return items;
}

} // namespace dori
