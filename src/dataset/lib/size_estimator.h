#pragma once

#include "base/xstring.h"

#include <cstdint>
#include <map>

namespace velkarn::dslib {

/// Guesses from a file's extension what the default compressor will make of it, at the level that is set.
class SizeEstimator {
public:
    SizeEstimator();

    std::uint64_t EstimateCompressedSize(const xstring& path, std::uint64_t size) const;

private:
    std::map<xstring_nocase, unsigned> percentages_;
    unsigned default_percentage_;
};

} // namespace velkarn::dslib
