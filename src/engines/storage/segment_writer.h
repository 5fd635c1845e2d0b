#pragma once

#include "base/md5.h"
#include "engines/storage/block.h"
#include "engines/storage/lane.h"
#include "engines/storage/layout.h"

namespace velkarn::storage {

/// Writes the next segment of a file. Until Commit has made its last write, the file reads as it did before.
class SegmentWriter {
public:
    struct Checkpoint {
        std::uint64_t position;
        md5_context digest;
    };

    /// Touches nothing until there is something to write.
    SegmentWriter(int file, const xstring& path, const Layout& layout);

    bool started() const { return started_; }
    std::uint64_t position() const { return position_; }

    /// Queues the block for the data area and returns its offset. A write error comes out of a later call.
    std::uint64_t Append(BlockPtr block);
    /// Waits until all that was queued can be read back.
    void Flush();
    Checkpoint Mark();
    /// Forgets what was appended since, and the error that it may have met.
    void Rewind(const Checkpoint& checkpoint) noexcept;

    /// `agent_data` is null when it has not changed. On return the segment is on disk.
    void Commit(const Keyring& keys, const AgentData* agent_data, ByteView directory);
    /// Cuts off what was written.
    void Abandon() noexcept;

private:
    void Start();
    void WriteAt(std::uint64_t offset, ByteView bytes) const;
    void Sync() const;
    void Publish(const PlacedSegment& segment) const;

    const int file_;
    const xstring path_;
    const Layout& layout_;
    bool started_ = false;
    std::uint64_t position_;
    std::uint64_t written_back_;
    md5_context digest_;
    Lane digest_lane_, write_lane_;
};

} // namespace velkarn::storage
