#pragma once

#include "base/fwd.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dori {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

/// Overwrites memory with zeros in a way that the optimiser cannot drop.
void Wipe(void* memory, std::size_t size) noexcept;
inline void Wipe(MutableBytes bytes) noexcept
{
    Wipe(bytes.data(), bytes.size());
}

/// For blocks of secrets. Large ones lie on huge pages: a buffer of many megabytes that grows, such as a
/// directory as it is expanded, would otherwise fault in its pages one by one, and again when it is wiped.
void* AllocateSecret(std::size_t size);
void FreeSecret(void* block, std::size_t size) noexcept;

template <typename T>
struct WipingAllocator {
    using value_type = T;
    // AllocateSecret aligns as operator new does without an alignment.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    WipingAllocator() = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateSecret(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        Wipe(block, count * sizeof(T));
        FreeSecret(block, count * sizeof(T));
    }
    bool operator==(const WipingAllocator&) const = default;
};

/// Bytes that are wiped before their memory is given up.
using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

/// The narrow form of an `xstring`, which may be a password: a `std::string` that wipes itself.
class NarrowText : public std::string {
public:
    NarrowText() = default;
    NarrowText(const NarrowText&) = default;
    NarrowText(NarrowText&&) = default;
    NarrowText& operator=(NarrowText other) noexcept
    {
        swap(other);
        return *this;
    }
    ~NarrowText() { Wipe(data(), capacity()); }
};

inline ByteView AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsChars(ByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes ToBytes(ByteView bytes);
SecretBytes ToSecretBytes(ByteView bytes);

/// Takes the same time wherever the bytes differ, so it also serves for tags and keys.
bool SameBytes(ByteView a, ByteView b) noexcept;
bool IsAllZero(ByteView bytes) noexcept;

} // namespace dori
