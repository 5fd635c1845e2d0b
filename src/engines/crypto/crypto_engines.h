#pragma once

namespace velkarn {

/// Registers the ciphers, hash functions, HMAC, compressors and random generators.
void RegisterCryptoEngines();

} // namespace velkarn
