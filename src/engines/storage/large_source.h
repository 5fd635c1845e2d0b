#pragma once

#include "base/md5.h"
#include "engines/storage/add_plan.h"
#include "engines/storage/block.h"
#include "engines/storage/source_file.h"
#include "suite/format8.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace velkarn::storage {

/// A quick hash of each frame of a file, summed so that the frames may come in any order.
class FrameSums {
public:
    void Add(std::size_t index, ByteView frame);
    bool operator==(const FrameSums& other) const
    {
        return low_.load() == other.low_.load() && high_.load() == other.high_.load();
    }

private:
    std::atomic<std::uint64_t> low_ = 0, high_ = 0;
};

/// The digest of a large file in flight. Taken from its frames, it would hold up every frame behind the file
/// until it has caught up, as it has to take them in order, and one core hashes more slowly than all of them
/// compress. So it comes from a read of its own instead, on the side and begun as the file is submitted,
/// while the frames are read and compressed as if it were not there. The sums of both reads show that they
/// saw the same bytes; when they did not, the file changed while it was being stored, and it is stored again
/// with its digest taken from its frames in order.
class LargeSource {
public:
    enum class Digesting { Ahead, FromFrames };

    LargeSource(AddJob& owner, SourceFolders& folders, std::size_t block_size, Digesting how)
        : job(owner), source(owner, folders, block_size), digesting(how),
          frame_count_(owner.node->content.frame_count())
    {}

    /// Hands out files whose digest is to be taken ahead, each once, and then null.
    using NextToDigest = std::function<std::shared_ptr<LargeSource>()>;
    /// Takes the digests ahead of all the files that `next` hands out, two side by side, as two take little
    /// longer than one.
    static void DigestAhead(const NextToDigest& next, BlockPool& blocks,
                            const std::atomic<bool>& stopping) noexcept;
    /// Called once for each frame, from any thread. When the last frame's task has ended, all frames whose
    /// tasks got this far are in the digest.
    void Digest(std::size_t index, BlockPtr plain);
    /// Once every frame's task has ended. Nothing when the two reads differ.
    std::optional<format8::Digest> FinishDigest();
    /// Its frames are no longer wanted.
    void Abandon() { abandoned_ = true; }

    AddJob& job;
    const SourceFile source;
    const Digesting digesting;

private:
    const std::size_t frame_count_;
    std::mutex mutex_;
    std::atomic<bool> abandoned_ = false;

    /// Reads the next frame for the digest ahead; false when there is none, or no digest.
    bool ReadAhead(Block& frame, const std::atomic<bool>& stopping) noexcept;
    void EndAhead() noexcept;

    // Digesting ahead. Until it ends, only the thread that took the file touches the first three.
    std::size_t ahead_index_ = 0;
    bool ahead_whole_ = true;
    md5_context ahead_digest_;
    std::condition_variable ahead_done_changed_;
    bool ahead_done_ = false;
    std::optional<format8::Digest> ahead_;
    FrameSums ahead_sums_, frame_sums_;

    // Digesting from the frames.
    std::map<std::size_t, BlockPtr> waiting_; ///< Frames that came before those due.
    std::size_t digested_ = 0;
    bool in_order_busy_ = false;
    md5_context in_order_;
};

} // namespace velkarn::storage
