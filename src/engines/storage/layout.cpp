#include "engines/storage/layout.h"

#include "base/byte_io.h"
#include "base/check.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"

namespace velkarn::storage {
namespace {

constexpr std::size_t kHeadSizeOffset = 4;

[[noreturn]] void ThrowAgentDataCorrupted()
{
    throw velkarn_error("ERR.AGENT_DATA_CORRUPTED");
}

} // namespace

std::uint64_t Layout::end() const
{
    return segments.empty() ? 0 : segments.back().directory_end() + parameters.EncodedSize();
}

std::uint64_t Layout::next_segment_start() const
{
    using format8::kSegmentAlignment;
    return (end() + kSegmentAlignment - 1) / kSegmentAlignment * kSegmentAlignment;
}

std::uint64_t Layout::next_data_offset() const
{
    if (segments.empty())
        return format8::Head::EncodedSize(parameters);
    return next_segment_start() + format8::Segment::RecordSize(parameters.algorithms.hash.size);
}

LayoutReader::LayoutReader(int file, const xstring& path) : file_(file), path_(path)
{
    ReadHead();
    while (ReadRecord()) {
    }
}

xstring LayoutReader::ReadComment() const
{
    for (auto segment = layout_.segments.rbegin(); segment != layout_.segments.rend(); ++segment) {
        if (segment->agent_data_size == 0)
            continue;
        const Bytes bytes = Read(segment->agent_data_offset, segment->agent_data_size);
        ByteReader in(bytes, ThrowAgentDataCorrupted);
        return in.utf16(in.u32());
    }
    return {};
}

AgentData LayoutReader::ReadContents(const Keyring& keys,
                                     const std::function<void(ByteView)>& on_directory) const
{
    AgentData data;
    const PlacedSegment* previous = nullptr;
    for (const PlacedSegment& segment : layout_.segments) {
        const Bytes agent_data = Read(segment.agent_data_offset, segment.agent_data_size);
        if (!SameBytes(AgentDataTag(keys, segment, agent_data), segment.agent_data_tag))
            Fail("ERR.AGENT_DATA_CORRUPTED");
        const Bytes directory = Read(segment.directory_offset(), segment.directory_size);
        if (!SameBytes(DirectoryTag(keys, layout_.agent_class, previous, segment, directory),
                       segment.directory_tag))
            Fail("ERR.DIRECTORY_CORRUPTED");

        if (!agent_data.empty()) {
            ByteReader in(agent_data, ThrowAgentDataCorrupted);
            data.comment = in.utf16(in.u32());
            data.secret = keys.Unseal(Area::AgentData, in.rest());
        }
        on_directory(keys.Unseal(Area::Directory, directory));
        previous = &segment;
    }
    return data;
}

Bytes LayoutReader::Read(std::uint64_t offset, std::uint64_t size) const
{
    Bytes bytes(size);
    if (Check(platform::ReadAt(file_, bytes.data(), size, offset), path_) != size)
        Fail();
    return bytes;
}

void LayoutReader::ReadHead()
{
    const Bytes start = Read(0, kHandlerClassOffset + Guid::kSize);
    ByteReader in(start);
    if (in.u32() != format8::kHeadSignature)
        Fail("ERR.NOT_CONTAINER");
    in.seek(kHandlerClassOffset);
    if (in.guid() != class_id::kFormat8Handler)
        Fail("ERR.NO_STORAGE_COMPONENT");

    in.seek(kHeadSizeOffset);
    const auto head = format8::Head::Decode(Read(0, in.u16()));
    if (!head)
        Fail("ERR.HEADER_CORRUPTED");
    layout_.agent_class = head->agent_class;
    layout_.parameters = head->parameters;
    AddSegment(head->segment);
}

bool LayoutReader::ReadRecord()
{
    const std::uint64_t start = layout_.next_segment_start();
    if (start >= FileSize())
        return false;
    const Bytes signature = Read(start, sizeof format8::kNoSegmentSignature);
    if (ByteReader(signature).u32() == format8::kNoSegmentSignature)
        return false;

    const auto segment = format8::Segment::DecodeRecord(Read(start, layout_.next_data_offset() - start),
                                                        layout_.parameters.algorithms.hash.size);
    if (!segment)
        Fail("ERR.HEADER_CORRUPTED");
    AddSegment(*segment);
    return true;
}

void LayoutReader::AddSegment(const format8::Segment& segment)
{
    if (segment.agent_data_offset < layout_.next_data_offset())
        Fail();
    layout_.segments.push_back({segment, layout_.next_segment_start()});
    if (layout_.end() > FileSize())
        Fail();
}

void LayoutReader::Fail(const char* message_key) const
{
    throw velkarn_error(message_key, path_);
}

/// Asked anew each time, since a writer may be appending.
std::uint64_t LayoutReader::FileSize() const
{
    return Check(platform::Stat(file_), path_).size;
}

Bytes EncodeAgentData(const Keyring& keys, const AgentData& data)
{
    ByteWriter out;
    out.i32(data.comment.length()).utf16(data.comment).bytes(keys.Seal(Area::AgentData, data.secret));
    return ToBytes(out.view());
}

Bytes AgentDataTag(const Keyring& keys, const PlacedSegment& segment, ByteView agent_data)
{
    return keys.Tag(Area::AgentData, {ByteWriter().u64(segment.start).view(), agent_data});
}

Bytes DirectoryTag(const Keyring& keys, const Guid& agent_class, const PlacedSegment* previous,
                   const PlacedSegment& segment, ByteView directory)
{
    ByteWriter context;
    context.guid(class_id::kFormat8Handler).guid(agent_class).bytes(keys.parameters().Encode());
    context.u64(segment.start).u64(segment.directory_offset()).bytes(segment.agent_data_tag);
    if (previous)
        context.bytes(previous->directory_tag);
    return keys.Tag(Area::Directory, {context.view(), directory});
}

} // namespace velkarn::storage
