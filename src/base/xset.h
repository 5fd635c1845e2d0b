#pragma once

#include "base/rb_tree.h"

namespace dori {

/// An ordered set: find, contains, erase, clear, count and iteration come from rb_tree.
template <class Key>
class xset : public rb_tree<Key, Key> {
public:
    /// A key that is present stays as it is.
    typename xset::iterator insert(const Key& key)
    {
        return this->Insert(key, [&] { return key; });
    }
};

} // namespace dori
