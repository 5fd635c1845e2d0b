#pragma once

#include "suite/option_tables.h"
#include "suite/options.h"

namespace velkarn::tessaly {

/// Whether an administrator has fixed the value, so that the user's own would have no effect.
bool IsForced(const Setting& setting);

template <class Option>
bool IsForced(Option option)
{
    const OptionPlace& place = FindOption(option).place;
    return IsForced(Setting{place.file, place.node, place.name});
}

} // namespace velkarn::tessaly
