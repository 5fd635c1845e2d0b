#include "platform/number_format.h"

#include <clocale>
#include <langinfo.h>

namespace platform {

DigitGrouping UserDigitGrouping()
{
    const locale_t locale = newlocale(LC_NUMERIC_MASK, "", nullptr);
    if (!locale)
        return {};
    DigitGrouping grouping{nl_langinfo_l(THOUSANDS_SEP, locale), nl_langinfo_l(GROUPING, locale)};
    freelocale(locale);
    return grouping;
}

} // namespace platform
