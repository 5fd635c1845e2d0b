#pragma once

#include "base/error.h"

namespace velkarn {

/// The error's text for a report that names the object itself: without a first line that only repeats it.
inline xstring ErrorReason(const xstring& object, const generic_error& error)
{
    const xstring message = error.message();
    return message.starts_with(object + u'\n') ? message.substring(object.length() + 1) : message;
}

} // namespace velkarn
