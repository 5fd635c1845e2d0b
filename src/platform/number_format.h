#pragma once

#include <string>

namespace platform {

struct DigitGrouping {
    std::string separator; ///< UTF-8.
    /// Group sizes from the right, one a byte. The last repeats, unless it is CHAR_MAX; empty for no
    /// grouping.
    std::string sizes;
};

/// That of the user's locale, whatever locale the process has set.
DigitGrouping UserDigitGrouping();

} // namespace platform
