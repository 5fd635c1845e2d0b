#pragma once

#include "components/algorithms.h"

/// The algorithms that a file names. One that is not installed is a `velkarn_error` that says so.
namespace velkarn {

ComponentPtr RequireCipher(const CipherSettings& settings);
ComponentPtr RequireCompressor(const CompressorSettings& settings);
ComponentPtr RequireHashFunction(const HashSettings& settings);
ComponentPtr RequireHmac(const Guid& hash_class, ByteView key);

} // namespace velkarn
