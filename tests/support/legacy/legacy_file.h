#pragma once

#include "components/algorithms.h"

#include <string>
#include <vector>

/// No engine writes formats 6 and 7, so the tests lay such files out themselves.
namespace test {

struct SegmentAreas {
    std::string data;
    std::string agent_data;
    std::string directory = "directory";
};

struct LegacyFile {
    dori::Guid handler = velkarn::class_id::kFormat7Handler;
    dori::Guid agent = velkarn::class_id::kContainerAgent;
    std::uint16_t version = 0x0100;
    velkarn::Algorithms algorithms{
        .cipher = {velkarn::class_id::kAes, 32, 16, 14, 1, velkarn::ChainingMode::Cbc},
        .compressor = {velkarn::class_id::kZstandard, 1},
        .hash = {velkarn::class_id::kSha256, 32, 1, velkarn::hash_scheme::kPlain}};
    dori::Guid key_kind;
    dori::Bytes key_block;
    std::uint32_t key_check_rounds = 0;
    dori::Bytes key_check; ///< Zero-padded to the hash size.
    /// Format 6 has only one.
    std::vector<SegmentAreas> segments = std::vector<SegmentAreas>(1);

    std::string Build() const;
};

} // namespace test
