#pragma once

#include "base/byte_io.h"
#include "base/file_system.h"
#include "shred/queue_record.h"

#include <array>
#include <limits>
#include <string_view>
#include <vector>

/// How the entries of a run's journal lie in its file; RunJournal writes them, and the run that takes a gone
/// run's journal over reads them.
namespace velkarn::shredding_queue::journal {

inline constexpr std::string_view kPrefix = "Run-";
inline constexpr std::uint32_t kOnRecord = 1;
inline constexpr std::uint32_t kWithdrawn = 2;
inline constexpr std::uint32_t kWithdrawnBefore = 3;
inline constexpr std::uint32_t kToWithdraw = 4;
inline constexpr std::size_t kFixedSize = 4 + 4 + 8 + 8 + 8 + 8 + 4 + 4 + 4;
inline constexpr std::size_t kMaxTextLength = std::numeric_limits<std::uint16_t>::max();
inline constexpr std::size_t kSizeField = 4;
inline constexpr std::size_t kStateField = 4;
// Entries take whole granules, so that the next names of an object, one character longer each, mostly fit
// into the space that its earlier names left.
inline constexpr std::size_t kGranule = 32;

inline constexpr std::array kTexts{&queue_record::folder, &queue_record::current_name,
                                   &queue_record::initial_name};

struct Entry {
    std::uint64_t number = 0;
    queue_record record;
    FileId id;
    platform::Timestamp created;
    bool withdrawn = false;
    bool to_withdraw = false;
};

/// All of an entry but its size.
ByteWriter EncodeBody(std::uint64_t number, const queue_record& record, std::uint32_t state);

/// Those on record, in the order in which they were put there, wherever each one lies. A torn last entry ends
/// them.
std::vector<Entry> Decode(ByteView bytes);

} // namespace velkarn::shredding_queue::journal
