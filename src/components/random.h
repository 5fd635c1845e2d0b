#pragma once

#include "base/bytes.h"

namespace velkarn {

/// Both random components are cryptographic, are seeded by the system and need no setting up.
class IRandomGenerator {
public:
    virtual ~IRandomGenerator() = default;

    virtual void Fill(MutableBytes bytes) = 0;
    virtual std::uint64_t Next64() = 0;
};

} // namespace velkarn
