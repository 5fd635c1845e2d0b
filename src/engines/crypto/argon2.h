#pragma once

#include "base/bytes.h"

namespace velkarn::crypto {

/// Argon2id v1.3 over 64 MiB in 4 parallel lanes. Stored keys depend on these values.
SecretBytes Argon2id(ByteView password, ByteView salt, std::uint32_t passes, std::size_t size);

struct Argon2Cost {
    std::uint32_t memory_kib;
    std::uint32_t lanes;
    std::uint32_t passes;
    ByteView secret = {};
    ByteView data = {};
};

/// Which code fills the blocks: the fastest that the processor runs, or the plain one that runs anywhere.
enum class Argon2Kernel { Best, Portable };

/// The same at any cost, with a secret and associated data as Argon2 allows.
SecretBytes Argon2id(ByteView password, ByteView salt, const Argon2Cost& cost, std::size_t size,
                     Argon2Kernel kernel = Argon2Kernel::Best);

} // namespace velkarn::crypto
