#pragma once

#include "base/xstring.h"

#include <vector>

namespace dori {

/// A list of non-empty texts, such as the paths of a selection.
class wstringset {
public:
    wstringset() = default;
    explicit wstringset(const char16_t* list) { assign(list); }

    /// Takes a list whose members each end in a zero, with one more zero after the last. Null is an empty
    /// list.
    void assign(const char16_t* list);
    /// The position is clamped to the list. An empty text is ignored.
    void insert(int position, const xstring& text);
    void add(const xstring& text) { insert(count(), text); }

    int count() const { return static_cast<int>(members_.size()); }
    /// Null outside the list.
    const xstring* get(int index) const { return index >= 0 && index < count() ? &members_[index] : nullptr; }
    /// The number of units in the zero-terminated form, both final zeros included.
    int length() const;

    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

private:
    std::vector<xstring> members_;
};

} // namespace dori
