#pragma once

#include "base/error.h"

namespace velkarn {

/// The error's text for a report that names the object itself: without a first line that only repeats it,
/// whether alone or after the operation, as in "xfile::open : /home/a/report.odt".
inline xstring ErrorReason(const xstring& object, const generic_error& error)
{
    const xstring message = error.message();
    const int line_end = message.find(u'\n');
    if (line_end == xstring::npos)
        return message;
    const xstring first_line = message.left(line_end);
    const bool repeats = first_line == object || first_line.ends_with(u" : " + object);
    return repeats ? message.substring(line_end + 1) : message;
}

} // namespace velkarn
