#pragma once

#include "base/bytes.h"

#include <vector>

namespace dori {

/// Room for elements, grown by whole steps. It keeps no count: all `capacity()` elements exist, and the owner
/// knows how many are in use. Indexing past the end grows it, which moves the elements.
template <class T, int kStep, class Allocator>
class stepped_array {
public:
    explicit stepped_array(int count = 0) { reserve(count); }

    void reserve(int count)
    {
        if (count > capacity())
            elements_.resize((static_cast<size_t>(count) + kStep - 1) / kStep * kStep);
    }
    int capacity() const { return static_cast<int>(elements_.size()); }

    T& operator[](int index)
    {
        reserve(index + 1);
        return elements_[index];
    }
    const T& operator[](int index) const { return elements_.at(index); }

    T* data() { return elements_.data(); }
    const T* data() const { return elements_.data(); }
    auto begin() { return elements_.begin(); }
    auto end() { return elements_.end(); }
    auto begin() const { return elements_.begin(); }
    auto end() const { return elements_.end(); }

private:
    std::vector<T, Allocator> elements_;
};

/// For plain values; every block that it gives up is wiped.
template <class T>
using xarray = stepped_array<T, 64, WipingAllocator<T>>;

/// For objects, which wipe what they own themselves.
template <class T>
using xvector = stepped_array<T, 16, std::allocator<T>>;

} // namespace dori
