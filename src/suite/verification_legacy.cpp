#include "base/byte_io.h"
#include "suite/format8.h"
#include "suite/velkarn_error.h"
#include "suite/verification_formats.h"

namespace velkarn::verification {
namespace {

// Ends a format 6 file and the first segment of a format 7 file.
constexpr std::uint32_t kTrailerSignature = 0x0B0507AA;
constexpr std::uint32_t kTrailerSize = 98;

// Ends every further segment of a format 7 file.
constexpr std::uint32_t kSegmentTrailerSignature = 0x0B0507AB;
constexpr std::uint32_t kSegmentTrailerSize = 102;
constexpr std::size_t kSegmentTrailerDigestsOffset = 38;

// In a format 7 head.
constexpr std::size_t kTailSizeOffset = 94;
constexpr std::size_t kGapSizeOffset = 114;
constexpr std::size_t kKeyBlockOffset = 142;

constexpr std::uint32_t kRecordFieldsSize = 20;
constexpr std::uint32_t kNoAgentData = 0xFFFFFFFF;

Bytes ReadTrailer(const xfile& file, std::uint64_t offset, std::uint32_t size, std::uint32_t signature)
{
    Bytes trailer = ReadRecord(file, offset, size);
    if (ByteReader(trailer).u32() != signature || !EndsWithItsDigest(trailer))
        ThrowCorrupted();
    return trailer;
}

void ReadAreaDigests(ByteReader& reader, Descriptor& segment)
{
    reader.copy_to(segment.DataDigest);
    reader.copy_to(segment.AgentDataDigest);
    reader.copy_to(segment.DirectoryDigest);
}

/// The header copy lies right before the trailer, and the directory runs up to the copy.
Descriptor ReadFirstSegment(const xfile& file, const Guid& handler, std::uint64_t trailer_offset)
{
    const Bytes bytes = ReadTrailer(file, trailer_offset, kTrailerSize, kTrailerSignature);
    ByteReader trailer(bytes);
    trailer.skip(sizeof kTrailerSignature);
    const std::uint16_t header_size = trailer.u16();
    const std::uint64_t agent_data = trailer.u48();
    const std::uint64_t directory = trailer.u48();
    if (agent_data > directory || directory - agent_data > UINT32_MAX ||
        directory + header_size >= trailer_offset)
        ThrowCorrupted();

    Descriptor segment{.HandlerClass = handler,
                       .HeaderSize = header_size,
                       .DataOffset = header_size,
                       .HeaderCopyOffset = trailer_offset - header_size};
    PlaceAreas(segment, agent_data, static_cast<std::uint32_t>(directory - agent_data),
               segment.HeaderCopyOffset - directory);
    trailer.copy_to(segment.HeaderDigest);
    ReadAreaDigests(trailer, segment);
    return segment;
}

} // namespace

Descriptor ReadFormat6Trailer(const xfile& file, const Guid& handler)
{
    if (file.size() <= kTrailerSize)
        ThrowCorrupted();
    return ReadFirstSegment(file, handler, file.size() - kTrailerSize);
}

Descriptor ReadFormat7Head(const xfile& file, const Guid& handler)
{
    if (handler != class_id::kFormat7Handler)
        throw app_error(u"Not implemented yet.");

    const std::uint16_t head_size = ByteReader(ReadRecord(file, kHeadSizeOffset, sizeof head_size)).u16();
    const Bytes bytes = ReadRecord(file, 0, head_size);
    ByteReader head(bytes, ThrowCorrupted);
    head.seek(kTailSizeOffset);
    const std::uint32_t tail_size = head.u32();
    head.seek(kGapSizeOffset);
    const std::uint32_t gap_size = head.u32();
    head.seek(kKeyBlockOffset);
    head.skip(head.u16());
    head.skip(sizeof(std::uint32_t) + gap_size); // the key check
    const std::uint32_t agent_data_size = head.u32();
    const std::uint64_t agent_data_offset = head.u48();
    head.skip(gap_size);
    const std::uint64_t directory_size = head.u48();

    Descriptor segment =
        ReadFirstSegment(file, handler, agent_data_offset + agent_data_size + directory_size + head_size);
    if (segment.AgentDataOffset != agent_data_offset || segment.AgentDataSize != agent_data_size ||
        segment.DirectorySize != directory_size)
        ThrowCorrupted();
    segment.TailSize = tail_size;
    segment.GapSize = gap_size;
    segment.TrailerSize = kTrailerSize;
    return segment;
}

std::optional<Descriptor> ReadFormat7Record(const xfile& file, const Descriptor& previous)
{
    const std::uint64_t trailer_offset = previous.HeaderCopyOffset
                                             ? previous.HeaderCopyOffset + previous.HeaderSize
                                             : previous.DirectoryOffset + previous.DirectorySize;
    const auto offset = FindNextRecord(file, trailer_offset + previous.TrailerSize);
    if (!offset)
        return std::nullopt;
    const std::uint64_t size = kRecordFieldsSize + 2 * std::uint64_t{previous.GapSize} + previous.TailSize;
    const Bytes bytes = ReadRecord(file, *offset, size + kDigestSize);
    if (!EndsWithItsDigest(bytes))
        throw velkarn_error("ERR.HEADER_CORRUPTED");

    Descriptor segment = previous;
    segment.HeaderOffset = *offset;
    segment.HeaderSize = static_cast<std::uint32_t>(size);
    segment.HeaderCopyOffset = 0;
    segment.TrailerSize = kSegmentTrailerSize;
    segment.DataOffset = *offset + bytes.size();

    ByteReader record(bytes);
    record.skip(sizeof format8::kSegmentSignature);
    const std::uint32_t agent_data_size = record.u32();
    const std::uint64_t agent_data_offset = record.u48();
    record.skip(segment.GapSize);
    PlaceAreas(segment, agent_data_offset, agent_data_size == kNoAgentData ? 0 : agent_data_size,
               record.u48());
    record.seek(size);
    record.copy_to(segment.HeaderDigest);

    const Bytes trailer = ReadTrailer(file, segment.DirectoryOffset + segment.DirectorySize,
                                      kSegmentTrailerSize, kSegmentTrailerSignature);
    ByteReader digests(ByteView(trailer).subspan(kSegmentTrailerDigestsOffset));
    ReadAreaDigests(digests, segment);
    return segment;
}

} // namespace velkarn::verification
