#pragma once

#include <cerrno>
#include <optional>
#include <utility>

namespace platform {

/// An errno value on its way into a Result of any type.
struct Failure {
    int error;
};

inline Failure LastFailure()
{
    return {errno};
}

/// A value, or the errno of the call that failed to give one.
template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(failure.error) {}

    explicit operator bool() const { return value_.has_value(); }
    /// 0 on success.
    int error() const { return error_; }
    Failure failure() const { return {error_}; }

    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T value_or(T fallback) const& { return value_.value_or(std::move(fallback)); }
    T value_or(T fallback) && { return std::move(value_).value_or(std::move(fallback)); }

private:
    std::optional<T> value_;
    int error_ = 0;
};

/// `return {};` is success.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : error_(failure.error) {}

    explicit operator bool() const { return error_ == 0; }
    int error() const { return error_; }
    Failure failure() const { return {error_}; }
    void operator*() const {}

private:
    int error_ = 0;
};

} // namespace platform
