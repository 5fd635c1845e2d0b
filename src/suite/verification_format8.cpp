#include "base/byte_io.h"
#include "suite/format8.h"
#include "suite/velkarn_error.h"
#include "suite/verification_formats.h"

#include <algorithm>

namespace velkarn::verification {
namespace {

/// `header` is the head or the segment record, with its closing digest.
void Describe(Descriptor& descriptor, std::uint64_t offset, ByteView header, const format8::Segment& segment)
{
    descriptor.HeaderOffset = offset;
    descriptor.HeaderSize = static_cast<std::uint32_t>(header.size() - kDigestSize);
    std::ranges::copy(header.last(kDigestSize), descriptor.HeaderDigest.begin());
    descriptor.DataOffset = offset + header.size();
    PlaceAreas(descriptor, segment.agent_data_offset, segment.agent_data_size, segment.directory_size);
    descriptor.DataDigest = segment.data_digest;
    descriptor.AgentDataDigest = segment.agent_data_digest;
    descriptor.DirectoryDigest = segment.directory_digest;

    if (descriptor.DataSize == 0 && !IsAllZero(descriptor.DataDigest))
        throw velkarn_error("ERR.DATA_AREA_CORRUPTED");
    if (descriptor.AgentDataSize == 0 && !IsAllZero(descriptor.AgentDataDigest))
        throw velkarn_error("ERR.AGENT_DATA_CORRUPTED");
}

/// Every segment, the first too, ends with a copy of the parameters; a segment whose copy is not whole on
/// disk is not whole either.
void CheckTrailer(const xfile& file, const Descriptor& descriptor)
{
    if (!EndsWithItsDigest(
            ReadRecord(file, descriptor.DirectoryOffset + descriptor.DirectorySize, descriptor.TrailerSize)))
        ThrowCorrupted();
}

} // namespace

Descriptor ReadFormat8Head(const xfile& file)
{
    const std::uint16_t size = ByteReader(ReadRecord(file, kHeadSizeOffset, sizeof size)).u16();
    if (size >= file.size())
        ThrowCorrupted();
    const Bytes bytes = ReadRecord(file, 0, size);
    const auto head = format8::Head::Decode(bytes);
    if (!head)
        ThrowCorrupted();

    Descriptor descriptor{.HandlerClass = head->handler_class,
                          .TailSize = head->parameters.algorithms.cipher.block_size,
                          .GapSize = head->parameters.algorithms.hash.size,
                          .TrailerSize = static_cast<std::uint32_t>(head->parameters.EncodedSize())};
    Describe(descriptor, 0, bytes, head->segment);
    CheckTrailer(file, descriptor);
    return descriptor;
}

std::optional<Descriptor> ReadFormat8Record(const xfile& file, const Descriptor& previous)
{
    const auto offset =
        FindNextRecord(file, previous.DirectoryOffset + previous.DirectorySize + previous.TrailerSize);
    if (!offset)
        return std::nullopt;
    const std::size_t size = format8::Segment::RecordSize(previous.GapSize);
    if (*offset + size >= file.size())
        ThrowCorrupted();
    const Bytes record = ReadRecord(file, *offset, size);
    const auto segment = format8::Segment::DecodeRecord(record, previous.GapSize);
    if (!segment)
        throw velkarn_error("ERR.HEADER_CORRUPTED");

    Descriptor descriptor = previous;
    Describe(descriptor, *offset, record, *segment);
    if (descriptor.DirectorySize == 0 && !IsAllZero(descriptor.DirectoryDigest))
        throw velkarn_error("ERR.DIRECTORY_CORRUPTED");
    CheckTrailer(file, descriptor);
    return descriptor;
}

} // namespace velkarn::verification
