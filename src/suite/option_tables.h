#pragma once

#include "suite/option_ids.h"

#include <cstdint>

namespace velkarn {

struct OptionPlace {
    const char* file;
    const char* node; ///< Empty for the root.
    const char* name;
};

template <class Id, class Value>
struct OptionRow {
    Id id;
    OptionPlace place;
    Value fallback;
};

using BooleanOptionRow = OptionRow<BooleanOption, bool>;
using IntegerOptionRow = OptionRow<IntegerOption, std::int32_t>;
using StringOptionRow = OptionRow<StringOption, const char*>;

struct BinaryOptionRow {
    BinaryOption id;
    OptionPlace place;
};

const BooleanOptionRow& FindOption(BooleanOption id);
const IntegerOptionRow& FindOption(IntegerOption id);
const StringOptionRow& FindOption(StringOption id);
const BinaryOptionRow& FindOption(BinaryOption id);

} // namespace velkarn
