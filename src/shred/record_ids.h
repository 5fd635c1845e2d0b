#pragma once

#include "shred/locks.h"

#include <cstdint>
#include <unordered_set>

namespace velkarn::shredding_queue {

/// The file of the ids in use: little-endian 32-bit words in the order of their allocation.
class RecordIds {
public:
    explicit RecordIds(xstring path) : path_(std::move(path)) {}
    /// Takes the released ids out of the file, in one pass for all of them.
    ~RecordIds();

    std::uint32_t Allocate();
    void Release(std::uint32_t id) { released_.insert(id); }
    void Clear();

private:
    Claim ClaimFile();
    void RemoveReleased();

    const xstring path_;
    dori::mutex mutex_{u"SHREDDING_QUEUE_RECORD_IDS"};
    std::unordered_set<std::uint32_t> released_;
};

} // namespace velkarn::shredding_queue
