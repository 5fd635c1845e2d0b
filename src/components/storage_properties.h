#pragma once

#include "components/algorithms.h"

namespace velkarn {

/// Bits of a storage's attribute word. Its low half is also the handler's capability word.
namespace storage_attribute {
inline constexpr std::uint64_t kCanCreate = 0x1;
inline constexpr std::uint64_t kCanModify = 0x2;
inline constexpr std::uint64_t kCanDecrypt = 0x8;
inline constexpr std::uint64_t kAllRights = kCanCreate | kCanModify | kCanDecrypt;
/// All of these bits, or none when the storage is open read-only.
inline constexpr std::uint64_t kWritable = 0x213;
inline constexpr std::uint64_t kCompress = 0x200000;
inline constexpr std::uint64_t kYubikeys = 0x1000000;
inline constexpr std::uint64_t kProtectedKeys = 0x2000000;
inline constexpr std::uint64_t kStatistics = 0x10000000;
inline constexpr std::uint64_t kDeletedItems = 0x20000000;
inline constexpr std::uint64_t kDescriptions = 1ULL << 45; ///< Of items.
inline constexpr std::uint64_t kKeywords = 1ULL << 46;
inline constexpr std::uint64_t kThumbnails = 1ULL << 47;
inline constexpr std::uint64_t kComment = 1ULL << 48;
inline constexpr std::uint64_t kStorageDescription = 1ULL << 49;
inline constexpr std::uint64_t kContentCounts = 1ULL << 60;
inline constexpr std::uint64_t kBackup = 1ULL << 63;
} // namespace storage_attribute

struct ContentCounts {
    std::uint32_t folders = 0;
    std::uint32_t deleted_folders = 0;
    std::uint32_t files = 0;
    std::uint32_t deleted_files = 0;
    std::uint32_t thumbnails = 0;
    std::uint32_t descriptions = 0;
    std::uint32_t keywords = 0; ///< Files that have any.
};

struct SpaceStatistics {
    std::uint32_t sessions = 0; ///< The creation, and each update since the last Compress.
    std::uint64_t used = 0;
    std::uint64_t unused = 0; ///< About what Compress would give back.
};

struct AlgorithmNames {
    xstring cipher;
    xstring cipher_scheme;
    xstring compressor;
    xstring compressor_scheme;
};

/// May be asked from inside the key callback. What needs the key is zero until the file is open.
class IStorageProperties {
public:
    virtual ~IStorageProperties() = default;

    virtual std::uint64_t GetAttributes() const = 0;
    virtual Algorithms GetAlgorithms() const = 0;
    virtual AlgorithmNames GetAlgorithmNames() const = 0;
    /// In the indexed form: the first byte holds the key_kind bits.
    virtual Guid GetKeyIdentifier() const = 0;
    /// The description that anyone can read without the key.
    virtual xstring GetComment() const = 0;
    virtual ContentCounts GetContentCounts() const = 0;
    virtual SpaceStatistics GetSpaceStatistics() const = 0;

    bool Has(std::uint64_t attributes) const { return (GetAttributes() & attributes) == attributes; }
};

/// Offered by the agent components.
class IStorageInformation {
public:
    virtual ~IStorageInformation() = default;

    /// What a file tells without its key; null when it is no container or backup. Throws when it is damaged
    /// or of a format that the engine does not open.
    virtual std::unique_ptr<IStorageProperties> ReadProperties(const xstring& path) = 0;
};

} // namespace velkarn
