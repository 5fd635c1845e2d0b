#pragma once

#include "base/md5.h"
#include "engines/storage/area_reader.h"
#include "engines/storage/block.h"
#include "engines/storage/lane.h"
#include "engines/storage/layout.h"

namespace velkarn::storage {

/// Writes the next segment of a file. Until Commit has made its last write, the file reads as it did before.
/// Unless told otherwise, it reads the data area back behind its writes, for the verification that may
/// follow.
class SegmentWriter {
public:
    struct Checkpoint {
        std::uint64_t position;
        md5_context digest;
    };

    /// Touches nothing until there is something to write.
    SegmentWriter(int file, const xstring& path, const Layout& layout, bool read_back = true);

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
    /// After Commit threw: the data area is whole and no part of the segment can count yet, so Commit may
    /// run again, on a disk with more room for instance.
    bool CanCommitAgain() const { return !spent_; }
    /// Cuts off what was written.
    void Abandon() noexcept;
    /// After Commit: the data area as it was read back, unless a rewind or a failed read left it incomplete.
    std::optional<ReadBackArea> TakeReadBack(const platform::FileId& file);

private:
    void Start();
    void WriteAt(std::uint64_t offset, ByteView bytes) const;
    void Sync();
    void Publish(const PlacedSegment& segment);

    const int file_;
    const xstring path_;
    const Layout& layout_;
    bool started_ = false;
    std::uint64_t position_;
    std::uint64_t written_back_;
    md5_context digest_;
    std::optional<std::uint64_t> committed_end_;
    bool spent_ = false;
    // The write lane tells the reader how far the file has been written, so the reader must outlive it.
    AreaReader reader_;
    Lane digest_lane_, write_lane_;
};

} // namespace velkarn::storage
