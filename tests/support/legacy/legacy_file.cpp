#include "support/legacy/legacy_file.h"

#include "base/byte_io.h"
#include "base/md5.h"

namespace test {
namespace {

using namespace dori;

constexpr std::size_t kDigestSize = sizeof(md5_digest);

std::string Sealed(ByteWriter& record)
{
    return std::string(AsChars(record.bytes(MD5Digest(record.view())).view()));
}

void WriteDigests(ByteWriter& record, const SegmentAreas& areas)
{
    for (const std::string& area : {areas.data, areas.agent_data, areas.directory})
        record.bytes(MD5Digest(AsBytes(area)));
}

std::string Header(const LegacyFile& file)
{
    const auto& [cipher, compressor, hash] = file.algorithms;
    const SegmentAreas& areas = file.segments.front();
    const std::size_t size = 164 + file.key_block.size() + 3 * hash.size + kDigestSize;
    Bytes key_check = file.key_check;
    key_check.resize(hash.size);

    ByteWriter header;
    header.u32(0x07AA050B).u16(size).u16(0).u16(file.version).guid(file.handler).guid(file.agent);
    header.guid(cipher.class_id).guid(compressor.class_id).guid(hash.class_id);
    header.u32(cipher.key_size).u32(cipher.block_size).u32(cipher.rounds).u32(cipher.scheme);
    header.u32(static_cast<std::uint32_t>(cipher.mode)).u32(compressor.scheme);
    header.u32(hash.size).u32(hash.passes).u32(hash.scheme);
    header.guid(file.key_kind).u16(file.key_block.size()).bytes(file.key_block);
    header.u32(file.key_check_rounds).bytes(key_check);
    header.u32(areas.agent_data.size()).u48(size + areas.data.size()).zeros(hash.size);
    header.u48(areas.directory.size()).zeros(hash.size);
    return Sealed(header);
}

std::string FirstSegment(const LegacyFile& file)
{
    const SegmentAreas& areas = file.segments.front();
    const std::string header = Header(file);
    const std::size_t agent_data = header.size() + areas.data.size();

    ByteWriter trailer;
    trailer.u32(0x0B0507AA).u16(header.size()).u48(agent_data).u48(agent_data + areas.agent_data.size());
    trailer.bytes(MD5Digest(AsBytes(header)));
    WriteDigests(trailer, areas);
    return header + areas.data + areas.agent_data + areas.directory + header + Sealed(trailer);
}

std::string FurtherSegment(const LegacyFile& file, const SegmentAreas& areas, std::size_t offset)
{
    const std::size_t gap = file.algorithms.hash.size, tail = file.algorithms.cipher.block_size;
    ByteWriter record;
    record.u32(0x70AEB050).u32(areas.agent_data.empty() ? 0xFFFFFFFF : areas.agent_data.size());
    record.u48(offset + 20 + 2 * gap + tail + kDigestSize + areas.data.size()).zeros(gap);
    record.u48(areas.directory.size()).zeros(gap + tail);

    ByteWriter trailer;
    trailer.u32(0x0B0507AB).zeros(34);
    WriteDigests(trailer, areas);
    return Sealed(record) + areas.data + areas.agent_data + areas.directory + Sealed(trailer);
}

} // namespace

std::string LegacyFile::Build() const
{
    std::string file = FirstSegment(*this);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        file.resize((file.size() + 4095) / 4096 * 4096);
        file += FurtherSegment(*this, segments[i], file.size());
    }
    return file;
}

} // namespace test
