#include "engines/storage/segment_writer.h"

#include "base/byte_io.h"
#include "base/check.h"

#include <system_error>
#include <thread>

namespace velkarn::storage {
namespace {

constexpr std::uint64_t kWritebackStep = 16 << 20;

format8::Digest AreaDigest(ByteView area)
{
    return area.empty() ? format8::Digest{} : MD5Digest(area);
}

} // namespace

SegmentWriter::SegmentWriter(int file, const xstring& path, const Layout& layout, bool read_back)
    : file_(file), path_(path), layout_(layout), position_(layout.next_data_offset()),
      written_back_(position_), reader_(file, position_), digest_lane_(u"compute the digest of " + path),
      write_lane_(u"write " + path)
{
    if (!read_back)
        reader_.Stop();
}

std::uint64_t SegmentWriter::Append(BlockPtr block)
{
    Start();
    const std::uint64_t offset = position_;
    write_lane_.Post(
        [this, block, offset] {
            WriteAt(offset, block->view());
            if (offset >= written_back_ + kWritebackStep) {
                platform::StartWriteback(file_, written_back_, offset - written_back_);
                written_back_ = offset;
            }
            reader_.Written(offset + block->size());
        },
        block->size());
    digest_lane_.Post([this, block] { MD5Update(digest_, block->view()); }, block->size());
    position_ += block->size();
    return offset;
}

void SegmentWriter::Flush()
{
    digest_lane_.Wait();
    write_lane_.Wait();
}

SegmentWriter::Checkpoint SegmentWriter::Mark()
{
    Flush();
    return {position_, digest_};
}

void SegmentWriter::Rewind(const Checkpoint& checkpoint) noexcept
{
    // What it had read back may be overwritten.
    reader_.Stop();
    digest_lane_.Reset();
    write_lane_.Reset();
    position_ = checkpoint.position;
    digest_ = checkpoint.digest;
    // Gives a full disk its space back. Should it fail, Commit cuts the file anyway.
    if (started_)
        (void)platform::Truncate(file_, position_);
}

void SegmentWriter::Commit(const Keyring& keys, const AgentData* agent_data, ByteView directory)
{
    const Bytes agent_area = agent_data ? EncodeAgentData(keys, *agent_data) : Bytes();
    const Bytes directory_area = keys.Seal(Area::Directory, directory);
    const Bytes trailer = layout_.parameters.Encode();
    const PlacedSegment* previous = layout_.segments.empty() ? nullptr : &layout_.segments.back();

    PlacedSegment segment;
    segment.start = layout_.next_segment_start();
    segment.agent_data_offset = position_;
    segment.agent_data_size = static_cast<std::uint32_t>(agent_area.size());
    segment.directory_size = directory_area.size();
    {
        // The digest of a large directory takes about as long as its tag, and goes on beside it.
        std::jthread digesting;
        try {
            digesting = std::jthread([&] { segment.directory_digest = AreaDigest(directory_area); });
        } catch (const std::system_error&) {
            segment.directory_digest = AreaDigest(directory_area);
        }
        segment.agent_data_tag = AgentDataTag(keys, segment, agent_area);
        segment.directory_tag = DirectoryTag(keys, layout_.agent_class, previous, segment, directory_area);
        segment.agent_data_digest = AreaDigest(agent_area);
    }

    Start();
    try {
        Flush();
    } catch (...) {
        // What a failed write was to hold is gone.
        spent_ = true;
        throw;
    }
    if (digest_.count > 0)
        segment.data_digest = MD5Final(digest_);
    WriteAt(segment.agent_data_offset, agent_area);
    WriteAt(segment.directory_offset(), directory_area);
    WriteAt(segment.directory_end(), trailer);
    Check(platform::Truncate(file_, segment.directory_end() + trailer.size()), path_);
    Publish(segment);
    committed_end_ = position_;
}

void SegmentWriter::Abandon() noexcept
{
    reader_.Stop();
    digest_lane_.Reset();
    write_lane_.Reset();
    // What stays behind if this fails lies past the marker, and the next update cuts it off.
    if (started_)
        (void)platform::Truncate(file_, layout_.end());
}

std::optional<ReadBackArea> SegmentWriter::TakeReadBack(const platform::FileId& file)
{
    if (!committed_end_)
        return std::nullopt;
    return reader_.Finish(*committed_end_, file);
}

void SegmentWriter::Start()
{
    // The marker is on disk before anything behind it, so a crash leaves the old state readable.
    if (!started_ && !layout_.segments.empty()) {
        Check(platform::Truncate(file_, layout_.end()), path_);
        WriteAt(layout_.next_segment_start(), ByteWriter().u32(format8::kNoSegmentSignature).view());
        Sync();
    }
    started_ = true;
}

void SegmentWriter::WriteAt(std::uint64_t offset, ByteView bytes) const
{
    Check(platform::WriteAt(file_, bytes.data(), bytes.size(), offset), path_);
}

void SegmentWriter::Sync()
{
    // After a failed sync the system may have dropped what it could not write, and a later sync passes
    // without it: no commit may count on what was written before.
    if (const auto synced = platform::Sync(file_); !synced) {
        spent_ = true;
        ThrowErrno(synced.error(), path_);
    }
}

/// The signature goes last and alone: a write of four bytes cannot be torn.
void SegmentWriter::Publish(const PlacedSegment& segment)
{
    const Bytes record =
        layout_.segments.empty()
            ? format8::Head{class_id::kFormat8Handler, layout_.agent_class, layout_.parameters, segment}
                  .Encode()
            : segment.EncodeRecord();
    constexpr std::size_t kSignatureSize = sizeof format8::kSegmentSignature;
    WriteAt(segment.start + kSignatureSize, ByteView(record).subspan(kSignatureSize));
    Sync();
    // Once the signature may be on disk, the segment may count, and no other may be written in its place.
    spent_ = true;
    WriteAt(segment.start, ByteView(record).first(kSignatureSize));
    Sync();
}

} // namespace velkarn::storage
