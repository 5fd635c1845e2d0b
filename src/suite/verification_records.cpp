#include "base/byte_io.h"
#include "suite/format8.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"
#include "suite/verification_formats.h"

namespace velkarn {
namespace verification {

void ThrowCorrupted()
{
    throw velkarn_error("ERR.CORRUPTED_CONTAINER");
}

Bytes ReadRecord(const xfile& file, std::uint64_t offset, std::uint64_t size)
{
    constexpr std::uint64_t kLargestRecord = 1 << 20;
    const std::uint64_t file_size = file.size();
    if (size > kLargestRecord || offset > file_size || size > file_size - offset)
        ThrowCorrupted();
    Bytes bytes(size);
    file.read_at(offset, bytes.data(), bytes.size());
    return bytes;
}

std::optional<std::uint64_t> FindNextRecord(const xfile& file, std::uint64_t end)
{
    using format8::kSegmentAlignment;
    const std::uint64_t offset = (end + kSegmentAlignment - 1) / kSegmentAlignment * kSegmentAlignment;
    const std::uint64_t file_size = file.size();
    // The last segment ends the file, or the padding after it does.
    if (end == file_size || offset == file_size)
        return std::nullopt;
    // A file cut short, or bytes behind the last segment that no record accounts for.
    if (offset > file_size)
        ThrowCorrupted();
    const std::uint32_t signature = ByteReader(ReadRecord(file, offset, sizeof signature)).u32();
    if (signature == format8::kNoSegmentSignature)
        return std::nullopt;
    if (signature != format8::kSegmentSignature)
        ThrowCorrupted();
    return offset;
}

void PlaceAreas(Descriptor& segment, std::uint64_t agent_data_offset, std::uint32_t agent_data_size,
                std::uint64_t directory_size)
{
    // This also keeps every record beyond the one before, so that the walk ends.
    if (agent_data_offset < segment.DataOffset)
        ThrowCorrupted();
    segment.DataSize = agent_data_offset - segment.DataOffset;
    segment.AgentDataOffset = agent_data_offset;
    segment.AgentDataSize = agent_data_size;
    segment.DirectoryOffset = agent_data_offset + agent_data_size;
    segment.DirectorySize = directory_size;
}

} // namespace verification

using namespace verification;

VerificationDescriptors LoadVerificationDescriptors(const xstring& path)
{
    return ReadVerificationDescriptors(
        xfile(path, Access::Read, Disposition::OpenExisting, Share::ReadWrite));
}

VerificationDescriptors ReadVerificationDescriptors(const xfile& file)
{
    VerificationDescriptors segments{ReadVerificationInfo(file)};
    while (const auto next = ReadVerificationRecord(file, segments.back()))
        segments.push_back(*next);
    return segments;
}

Descriptor ReadVerificationInfo(const xfile& file)
{
    constexpr std::size_t kShortestFile = 200;
    const Bytes start = ReadRecord(file, 0, kShortestFile);
    ByteReader head(start);
    const std::uint32_t signature = head.u32();
    if (signature == kFormat3Signature || signature == kFormat5Signature)
        throw velkarn_error("ERR.CANT_VERIFY_CONTAINER");
    if (signature != format8::kHeadSignature)
        ThrowCorrupted();

    head.seek(kHandlerClassOffset);
    const Guid handler = head.guid();
    if (handler == class_id::kFormat8Handler)
        return ReadFormat8Head(file);
    if (handler == class_id::kFormat7Handler || handler == class_id::kFormat7FipsHandler)
        return ReadFormat7Head(file, handler);
    if (handler == class_id::kFormat6Handler || handler == class_id::kFormat6FipsHandler)
        return ReadFormat6Trailer(file, handler);
    throw velkarn_error("ERR.NO_STORAGE_COMPONENT");
}

std::optional<Descriptor> ReadVerificationRecord(const xfile& file, const Descriptor& previous)
{
    if (previous.HandlerClass == class_id::kFormat8Handler)
        return ReadFormat8Record(file, previous);
    if (previous.HandlerClass == class_id::kFormat7Handler)
        return ReadFormat7Record(file, previous);
    return std::nullopt;
}

} // namespace velkarn
