#pragma once

#include "engines/storage/block.h"
#include "engines/storage/lane.h"
#include "suite/verification.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace velkarn::storage {

/// Reads a data area back from its file on a thread of its own, as far as it has been written, for the
/// verification that may follow. It never holds the writer up: it falls behind instead.
class AreaReader {
public:
    AreaReader(int file, std::uint64_t offset);
    ~AreaReader() { Stop(); }
    AreaReader(const AreaReader&) = delete;
    AreaReader& operator=(const AreaReader&) = delete;

    /// The file holds what is to be read back up to `end`.
    void Written(std::uint64_t end) noexcept;
    /// Reads nothing more, and gives nothing from then on.
    void Stop() noexcept;
    /// Waits until the area up to `end` has been read back; nothing if it could not be.
    std::optional<ReadBackArea> Finish(std::uint64_t end, const platform::FileId& file);

private:
    void Run() noexcept;
    /// Has the next piece that is due, or waits for one; false when there is nothing more to read.
    bool Next(std::uint64_t& offset, std::uint64_t& size);

    const int file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t written_;
    bool finishing_ = false;
    bool stopped_ = false;
    ReadBackArea area_; ///< The threads' until they have ended.
    BlockPool pieces_;
    // The digest runs on a thread of its own, which then has nothing else to do, as it is the slowest step of
    // a store.
    Lane digest_lane_{u"compute the digest of what was written"};
    std::thread thread_;
};

} // namespace velkarn::storage
