#pragma once

#include "base/guid.h"
#include "base/md5.h"
#include "base/xfile.h"

#include <optional>
#include <vector>

// Reads where the areas of a format 6, 7 or 8 file lie and what their digests are. No key is needed. Damage
// to the records themselves is a `velkarn_error`.
namespace velkarn {

/// One segment of a file: header, data area, agent data and directory, in this order.
struct STORAGE_VERIFICATION_DESCRIPTOR {
    Guid HandlerClass;
    std::uint32_t TailSize = 0;   ///< The cipher's block size; 0 in format 6.
    std::uint32_t GapSize = 0;    ///< The hash size; 0 in format 6.
    std::uint32_t HeaderSize = 0; ///< What the header's digest covers.
    std::uint64_t DataSize = 0;
    std::uint32_t AgentDataSize = 0;
    std::uint64_t DirectorySize = 0;
    std::uint32_t TrailerSize = 0;
    std::uint64_t HeaderOffset = 0; ///< 0 for the head of the file.
    std::uint64_t DataOffset = 0;
    std::uint64_t AgentDataOffset = 0;
    std::uint64_t DirectoryOffset = 0;
    std::uint64_t HeaderCopyOffset = 0; ///< 0 when there is no copy.
    md5_digest HeaderDigest{};
    md5_digest DataDigest{};
    md5_digest AgentDataDigest{};
    md5_digest DirectoryDigest{};
};

/// In the order of the file, and never empty.
using VerificationDescriptors = std::vector<STORAGE_VERIFICATION_DESCRIPTOR>;

VerificationDescriptors LoadVerificationDescriptors(const xstring& path);
VerificationDescriptors ReadVerificationDescriptors(const xfile& file);

/// The first segment.
STORAGE_VERIFICATION_DESCRIPTOR ReadVerificationInfo(const xfile& file);
/// The segment after `previous`, if there is one.
std::optional<STORAGE_VERIFICATION_DESCRIPTOR>
ReadVerificationRecord(const xfile& file, const STORAGE_VERIFICATION_DESCRIPTOR& previous);

} // namespace velkarn
