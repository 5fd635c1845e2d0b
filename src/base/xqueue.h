#pragma once

#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace dori {

enum class PushEnd { Front, Back };

/// Values leave at the front, which is also where iteration starts.
template <class T, PushEnd kEnd>
class pop_sequence {
public:
    void push(T value)
    {
        if constexpr (kEnd == PushEnd::Back)
            values_.push_back(std::move(value));
        else
            values_.push_front(std::move(value));
    }

    /// Nothing when it is empty.
    std::optional<T> pop()
    {
        if (values_.empty())
            return std::nullopt;
        std::optional<T> value(std::move(values_.front()));
        values_.pop_front();
        return value;
    }

    bool empty() const { return values_.empty(); }
    void clear() { values_.clear(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

private:
    std::deque<T> values_;
};

template <class T>
using xqueue = pop_sequence<T, PushEnd::Back>;

template <class T>
using xstack = pop_sequence<T, PushEnd::Front>;

template <class T>
using xlist = std::list<T>;

/// A queue for several threads. To walk it, take its contents.
template <class T>
class xqueuemt {
public:
    xqueuemt() = default;
    xqueuemt(xqueuemt&& other) : queue_(other.take_all()) {}
    xqueuemt& operator=(xqueuemt&& other)
    {
        xqueue<T> taken = other.take_all();
        std::lock_guard lock(lock_);
        queue_ = std::move(taken);
        return *this;
    }

    void push(T value)
    {
        std::lock_guard lock(lock_);
        queue_.push(std::move(value));
    }
    /// Nothing when it is empty; never blocks.
    std::optional<T> pop()
    {
        std::lock_guard lock(lock_);
        return queue_.pop();
    }
    xqueue<T> take_all()
    {
        std::lock_guard lock(lock_);
        return std::exchange(queue_, {});
    }
    bool empty() const
    {
        std::lock_guard lock(lock_);
        return queue_.empty();
    }

private:
    mutable std::mutex lock_;
    xqueue<T> queue_;
};

} // namespace dori
