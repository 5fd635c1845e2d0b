#pragma once

#include "components/cipher.h"
#include "components/compressor.h"
#include "components/hash.h"
#include "components/loader.h"

// The algorithms of a storage file as plain values: what its head records, and the way to give each thread
// components of its own. Keys are never part of them.
namespace velkarn {

struct CipherSettings {
    Guid class_id;
    std::uint32_t key_size = 0;
    std::uint32_t block_size = 0;
    std::uint32_t rounds = 0;
    std::uint32_t scheme = 0;
    ChainingMode mode = ChainingMode::Ecb;

    bool operator==(const CipherSettings&) const = default;
};

struct CompressorSettings {
    Guid class_id;
    std::uint32_t scheme = 0;

    bool operator==(const CompressorSettings&) const = default;
};

struct HashSettings {
    Guid class_id;
    std::uint32_t size = 0;
    std::uint32_t passes = 0;
    std::uint32_t scheme = 0;

    bool operator==(const HashSettings&) const = default;
};

struct Algorithms {
    CipherSettings cipher;
    CompressorSettings compressor;
    HashSettings hash;

    bool operator==(const Algorithms&) const = default;
};

/// The values in force, so never 0 for "the default".
CipherSettings GetCipherSettings(const IVelkarnComponent& cipher);
CompressorSettings GetCompressorSettings(const IVelkarnComponent& compressor);
HashSettings GetHashSettings(const IVelkarnComponent& hash);

/// Sets every parameter but the class, in the order that the component needs. An impossible value throws
/// `app_error`.
void Configure(IVelkarnComponent& cipher, const CipherSettings& settings);
void Configure(IVelkarnComponent& compressor, const CompressorSettings& settings);
void Configure(IVelkarnComponent& hash, const HashSettings& settings);

/// Null when the class is not installed or is of another kind; an impossible value throws `app_error`.
ComponentPtr CreateCipher(const CipherSettings& settings);
ComponentPtr CreateCompressor(const CompressorSettings& settings);
ComponentPtr CreateHashFunction(const HashSettings& settings);
ComponentPtr CreateHmac(const Guid& hash_class, ByteView key);

} // namespace velkarn
