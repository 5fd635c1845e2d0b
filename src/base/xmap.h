#pragma once

#include "base/rb_tree.h"

namespace dori {

/// An ordered map of (key, value) pairs: find, contains, erase, clear, count and iteration come from rb_tree.
template <class Key, class Value>
class xmap : public rb_tree<Key, std::pair<const Key, Value>> {
public:
    /// A key that is present keeps its value.
    typename xmap::iterator insert(const Key& key, Value value)
    {
        return this->Insert(key, [&] { return typename xmap::value_type(key, std::move(value)); });
    }

    /// Adds a default value when the key is absent.
    Value& operator[](const Key& key)
    {
        return this->Insert(key, [&] { return typename xmap::value_type(key, Value()); })->second;
    }

    /// Null when the key is absent.
    Value* lookup(const Key& key)
    {
        const auto found = this->find(key);
        return found == this->end() ? nullptr : &found->second;
    }
    const Value* lookup(const Key& key) const { return const_cast<xmap*>(this)->lookup(key); }
};

} // namespace dori
