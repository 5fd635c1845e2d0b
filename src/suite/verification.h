#pragma once

#include "components/callbacks.h"
#include "platform/file_types.h"
#include "suite/verification_records.h"

// Checks a storage file for damage, without its key. It is no defence against tampering.
namespace velkarn {

/// A data area as its writer read it back from the file, behind its own writes, so that verification need
/// not hash it once more. The digest stands for the file's bytes only as far as a quick hash of each chunk
/// shows that the file still holds them.
struct ReadBackArea {
    /// Read in pieces, each chunk has its hash.
    static constexpr std::uint64_t kPieceSize = 128 << 10;
    static constexpr std::uint64_t kChunkSize = 32 * kPieceSize;

    platform::FileId file;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    md5_context digest;
    std::vector<std::uint64_t> chunks;

    /// The next piece of the file; only the last may be short.
    void Add(ByteView piece)
    {
        AddToChunks(piece);
        AddToDigest(piece);
    }
    /// The two halves of Add, which two threads may take on, each seeing every piece in order.
    void AddToChunks(ByteView piece);
    void AddToDigest(ByteView piece) { MD5Update(digest, piece); }
};

/// Throws a `velkarn_error` that names the first damaged area. Progress runs from 0 to 1000 on the first bar,
/// and is not reported at all for less than 16 KiB of data. The last segment's data area is taken from
/// `read_back` when that names this file and the place that the segment's record gives.
void VerifyStorageAreas(const xfile& file, const VerificationDescriptors& segments,
                        const ProgressCallback& progress = {}, const ReadBackArea* read_back = nullptr);
/// Reads the descriptors first.
void VerifyStorageFile(const xstring& path, const ProgressCallback& progress = {},
                       const ReadBackArea* read_back = nullptr);

/// Whether the area has that digest. An empty one has any. `hashed` is told the size of each block.
bool HashFileArea(const xfile& file, std::uint64_t offset, std::uint64_t size, const md5_digest& expected,
                  const std::function<void(std::size_t)>& hashed = {});

} // namespace velkarn
