#pragma once

#include "base/xstring.h"
#include "platform/result.h"

namespace dori {

/// Throws the win_error for an errno; its text starts with `prefix` followed by `subject`.
[[noreturn]] void ThrowErrno(int error, std::u16string_view prefix, std::u16string_view subject = {});

/// The value of a platform call that must succeed: `Check(platform::Sync(file), u"xfile::flush : ", name)`.
template <class T>
T Check(platform::Result<T> result, std::u16string_view prefix, std::u16string_view subject = {})
{
    if (!result)
        ThrowErrno(result.error(), prefix, subject);
    return *std::move(result);
}

} // namespace dori
