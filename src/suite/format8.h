#pragma once

#include "base/byte_io.h"
#include "components/algorithms.h"
#include "platform/file_io.h"

#include <array>
#include <optional>

// The fixed structures of a format-8 file (docs/format.md). Decoding checks signature, lengths and checksum,
// and gives nothing for bytes that fail; it does not judge the values.
namespace velkarn::format8 {

inline constexpr std::uint32_t kHeadSignature = 0x07AA050B;
inline constexpr std::uint32_t kSegmentSignature = 0x70AEB050;
inline constexpr std::uint32_t kNoSegmentSignature = 0x70ADB050;
inline constexpr std::uint32_t kParameterRecordSignature = 0x0B0508AA;
inline constexpr std::uint32_t kFileHeaderSignature = 0xE0EAF0C8;

inline constexpr std::uint64_t kSegmentAlignment = 4096;
inline constexpr std::size_t kMaxFileHeaderSize = 9216;

/// MD5. That of an empty area is all zero.
using Digest = std::array<std::uint8_t, 16>;

/// The three classes and their nine parameters, which formats 6 and 7 store in the same way.
Algorithms ReadAlgorithms(ByteReader& in);

/// What it takes to get at the key. It stands in the head, and again behind every directory.
struct ParameterRecord {
    Algorithms algorithms;
    Bytes key_block;
    Bytes key_block_tag; ///< Of the hash size, like the other tags.

    std::size_t EncodedSize() const { return 108 + key_block.size() + key_block_tag.size(); }
    Bytes Encode() const;
    /// `bytes` may run on past the record.
    static std::optional<ParameterRecord> Decode(ByteView bytes);
};

/// The areas of one segment. The data area runs from the end of the head or record to the agent data.
struct Segment {
    std::uint64_t agent_data_offset = 0;
    std::uint32_t agent_data_size = 0;
    std::uint64_t directory_size = 0;
    Bytes agent_data_tag;
    Bytes directory_tag;
    Digest data_digest{};
    Digest agent_data_digest{};
    Digest directory_digest{};

    std::uint64_t directory_offset() const { return agent_data_offset + agent_data_size; }
    std::uint64_t directory_end() const { return directory_offset() + directory_size; }

    /// The record that starts every segment but the first, with its closing digest.
    static std::size_t RecordSize(std::size_t hash_size) { return 2 * hash_size + 84; }
    Bytes EncodeRecord() const;
    static std::optional<Segment> DecodeRecord(ByteView bytes, std::size_t hash_size);
};

struct Head {
    Guid handler_class;
    Guid agent_class;
    ParameterRecord parameters;
    Segment segment;

    static std::size_t EncodedSize(const ParameterRecord& parameters);
    Bytes Encode() const;
    /// `bytes` is exactly the head, whose size is the 16-bit number at offset 4.
    static std::optional<Head> Decode(ByteView bytes);
};

/// Follows each file's data, so that recovery needs no directory. These are its bytes before encryption.
struct FileHeader {
    std::uint64_t data_size = 0;
    Bytes iv; ///< Of the block size.
    Digest content_digest{};
    std::optional<std::uint64_t> sparse_size; ///< Only for a file with holes, like the runs.
    std::vector<platform::Extent> runs;
    xstring path;

    /// How many runs fit beside a path of that length.
    static std::size_t MaxRuns(std::size_t block_size, std::size_t path_length);
    /// A path that does not fit loses its outer folders.
    Bytes Encode() const;
    /// With the random first four bytes given.
    Bytes Encode(std::uint32_t salt) const;
    /// `bytes` is exactly the header, whose size is the 16-bit number at offset 8.
    static std::optional<FileHeader> Decode(ByteView bytes, std::size_t block_size);
};

/// The HMAC of the key block under the reversed and complemented storage key.
Bytes ComputeKeyBlockTag(const Guid& hash_class, ByteView storage_key, ByteView key_block);

} // namespace velkarn::format8
