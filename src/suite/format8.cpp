#include "suite/format8.h"

#include "base/byte_io.h"
#include "base/crc32.h"
#include "base/error.h"
#include "base/md5.h"
#include "platform/random.h"

#include <algorithm>

namespace velkarn::format8 {
namespace {

constexpr std::uint16_t kVersion = 0x0100;
constexpr std::size_t kHeadStrings = 6;
constexpr std::uint32_t kNoAgentData = 0xFFFFFFFF;
constexpr std::uint32_t kNotSparse = 0xFFFFFFFF;
constexpr std::size_t kDigestSize = std::tuple_size_v<Digest>;
constexpr std::size_t kCrcSize = 4;
constexpr std::size_t kRunSize = 12;
// Room that runs always leave, so that a file can be renamed or moved without losing its whole path.
constexpr std::size_t kReservedPathLength = 512;

struct Malformed {};

[[noreturn]] void ThrowMalformed()
{
    throw Malformed{};
}

template <class Parser>
auto TryParse(Parser parser) -> std::optional<decltype(parser())>
{
    try {
        return parser();
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

void Require(bool condition)
{
    if (!condition)
        ThrowMalformed();
}

std::uint16_t Length16(std::size_t length)
{
    if (length > 0xFFFF)
        throw app_error("The key block is too large for a storage file.");
    return static_cast<std::uint16_t>(length);
}

Bytes WithDigest(ByteWriter& out)
{
    return ToBytes(out.bytes(MD5Digest(out.view())).view());
}

/// A reader over what precedes the closing digest, once that has been checked.
ByteReader CheckedBody(ByteView bytes)
{
    Require(EndsWithItsDigest(bytes));
    return ByteReader(bytes.first(bytes.size() - kDigestSize), ThrowMalformed);
}

void WriteParameters(ByteWriter& out, const ParameterRecord& record)
{
    const auto& [cipher, compressor, hash] = record.algorithms;
    out.guid(cipher.class_id).guid(compressor.class_id).guid(hash.class_id);
    out.u32(cipher.key_size).u32(cipher.block_size).u32(cipher.rounds).u32(cipher.scheme);
    out.u32(static_cast<std::uint32_t>(cipher.mode)).u32(compressor.scheme);
    out.u32(hash.size).u32(hash.passes).u32(hash.scheme);
    out.u16(Length16(record.key_block.size())).bytes(record.key_block).bytes(record.key_block_tag);
}

ParameterRecord ReadParameters(ByteReader& in)
{
    ParameterRecord record;
    record.algorithms = ReadAlgorithms(in);
    record.key_block = ToBytes(in.bytes(in.u16()));
    record.key_block_tag = ToBytes(in.bytes(record.algorithms.hash.size));
    return record;
}

void WriteAreas(ByteWriter& out, const Segment& segment)
{
    out.u32(segment.agent_data_size).u48(segment.agent_data_offset).bytes(segment.agent_data_tag);
    out.u48(segment.directory_size).bytes(segment.directory_tag);
}

Segment ReadAreas(ByteReader& in, std::size_t hash_size)
{
    Segment segment;
    segment.agent_data_size = in.u32();
    segment.agent_data_offset = in.u48();
    segment.agent_data_tag = ToBytes(in.bytes(hash_size));
    segment.directory_size = in.u48();
    segment.directory_tag = ToBytes(in.bytes(hash_size));
    return segment;
}

void WriteDigests(ByteWriter& out, const Segment& segment)
{
    out.bytes(segment.data_digest).bytes(segment.agent_data_digest).bytes(segment.directory_digest);
}

void ReadClosingDigests(ByteReader& in, Segment& segment)
{
    in.copy_to(segment.data_digest);
    in.copy_to(segment.agent_data_digest);
    in.copy_to(segment.directory_digest);
    Require(in.at_end());
}

/// Everything but the runs and the units of the path.
std::size_t FixedFileHeaderSize(std::size_t block_size, bool sparse)
{
    return 38 + block_size + (sparse ? 6 : 0) + sizeof(char16_t) + kCrcSize;
}

std::u16string_view FitPath(const xstring& path, std::size_t room)
{
    const int excess = path.length() - static_cast<int>(room / sizeof(char16_t));
    if (excess <= 0)
        return path.view();
    const int slash = path.find(u'/', excess - 1);
    return path.view().substr(static_cast<std::size_t>(slash == xstring::npos ? excess : slash + 1));
}

} // namespace

Algorithms ReadAlgorithms(ByteReader& in)
{
    Algorithms algorithms;
    auto& [cipher, compressor, hash] = algorithms;
    cipher.class_id = in.guid();
    compressor.class_id = in.guid();
    hash.class_id = in.guid();
    cipher.key_size = in.u32();
    cipher.block_size = in.u32();
    cipher.rounds = in.u32();
    cipher.scheme = in.u32();
    cipher.mode = static_cast<ChainingMode>(in.u32());
    compressor.scheme = in.u32();
    hash.size = in.u32();
    hash.passes = in.u32();
    hash.scheme = in.u32();
    return algorithms;
}

Bytes ParameterRecord::Encode() const
{
    ByteWriter out;
    out.u32(kParameterRecordSignature).u16(Length16(EncodedSize()));
    WriteParameters(out, *this);
    return WithDigest(out);
}

std::optional<ParameterRecord> ParameterRecord::Decode(ByteView bytes)
{
    return TryParse([&] {
        ByteReader start(bytes, ThrowMalformed);
        Require(start.u32() == kParameterRecordSignature);
        const std::size_t size = start.u16();
        Require(size <= bytes.size());
        ByteReader in = CheckedBody(bytes.first(size));
        in.skip(start.position());
        ParameterRecord record = ReadParameters(in);
        Require(in.at_end());
        return record;
    });
}

Bytes Segment::EncodeRecord() const
{
    ByteWriter out;
    WriteAreas(out.u32(kSegmentSignature), *this);
    WriteDigests(out, *this);
    return WithDigest(out);
}

std::optional<Segment> Segment::DecodeRecord(ByteView bytes, std::size_t hash_size)
{
    return TryParse([&] {
        ByteReader in = CheckedBody(bytes);
        Require(in.u32() == kSegmentSignature);
        Segment segment = ReadAreas(in, hash_size);
        if (segment.agent_data_size == kNoAgentData)
            segment.agent_data_size = 0;
        ReadClosingDigests(in, segment);
        return segment;
    });
}

std::size_t Head::EncodedSize(const ParameterRecord& parameters)
{
    return 144 + parameters.key_block.size() + 3 * parameters.key_block_tag.size() + 2 * kHeadStrings +
           4 * kDigestSize;
}

Bytes Head::Encode() const
{
    ByteWriter out;
    out.u32(kHeadSignature).u16(Length16(EncodedSize(parameters))).u16(kVersion).u16(kVersion);
    out.guid(handler_class).guid(agent_class);
    WriteParameters(out, parameters);
    WriteAreas(out, segment);
    out.zeros(2 * kHeadStrings);
    WriteDigests(out, segment);
    return WithDigest(out);
}

std::optional<Head> Head::Decode(ByteView bytes)
{
    return TryParse([&] {
        ByteReader in = CheckedBody(bytes);
        Require(in.u32() == kHeadSignature && in.u16() == bytes.size());
        in.skip(2 * sizeof kVersion);
        Head head;
        head.handler_class = in.guid();
        head.agent_class = in.guid();
        head.parameters = ReadParameters(in);
        head.segment = ReadAreas(in, head.parameters.algorithms.hash.size);
        for (std::size_t i = 0; i < kHeadStrings; ++i)
            in.skip(in.u16() * sizeof(char16_t));
        ReadClosingDigests(in, head.segment);
        return head;
    });
}

std::size_t FileHeader::MaxRuns(std::size_t block_size, std::size_t path_length)
{
    const std::size_t room = kMaxFileHeaderSize - FixedFileHeaderSize(block_size, true);
    const std::size_t for_path = std::max(path_length, kReservedPathLength) * sizeof(char16_t);
    return for_path + kRunSize < room ? (room - for_path) / kRunSize : 1;
}

Bytes FileHeader::Encode() const
{
    std::uint32_t salt = 0;
    platform::FillRandom(&salt, sizeof salt);
    return Encode(salt);
}

Bytes FileHeader::Encode(std::uint32_t salt) const
{
    const std::size_t block_size = iv.size();
    const std::size_t without_path =
        FixedFileHeaderSize(block_size, sparse_size.has_value()) + runs.size() * kRunSize;
    if (without_path >= kMaxFileHeaderSize)
        throw app_error("A file header has too many runs.");
    const std::u16string_view fitted = FitPath(path, kMaxFileHeaderSize - without_path);
    const std::size_t used = without_path + fitted.size() * sizeof(char16_t);
    const std::size_t size = (used + block_size - 1) / block_size * block_size;

    // The header is always encrypted under a zero IV; the salt keeps equal headers apart.
    ByteWriter out;
    out.reserve(size); // one for each file that is stored, so it is not grown piece by piece
    out.u32(salt).u32(kFileHeaderSignature).u16(static_cast<std::uint16_t>(size)).u48(data_size);
    out.bytes(iv).bytes(content_digest).u16(0);
    out.u32(sparse_size ? static_cast<std::uint32_t>(runs.size()) : kNotSparse);
    if (sparse_size)
        out.u48(*sparse_size);
    for (const platform::Extent& run : runs)
        out.u48(run.offset).u48(run.size);
    out.utf16(fitted);
    out.zeros(size - kCrcSize - out.size());
    return ToBytes(out.u32(Crc32(out.view())).view());
}

std::optional<FileHeader> FileHeader::Decode(ByteView bytes, std::size_t block_size)
{
    return TryParse([&] {
        Require(bytes.size() >= kCrcSize);
        const ByteView body = bytes.first(bytes.size() - kCrcSize);
        Require(Crc32(body) == ByteReader(bytes.last(kCrcSize)).u32());

        ByteReader in(body, ThrowMalformed);
        in.skip(sizeof(std::uint32_t));
        Require(in.u32() == kFileHeaderSignature && in.u16() == bytes.size());
        FileHeader header;
        header.data_size = in.u48();
        header.iv = ToBytes(in.bytes(block_size));
        in.copy_to(header.content_digest);
        in.skip(sizeof(std::uint16_t));
        if (const std::uint32_t count = in.u32(); count != kNotSparse) {
            header.sparse_size = in.u48();
            for (std::uint32_t i = 0; i < count; ++i)
                header.runs.push_back({in.u48(), in.u48()});
        }
        while (const char16_t unit = in.u16())
            header.path += unit;
        return header;
    });
}

Bytes ComputeKeyBlockTag(const Guid& hash_class, ByteView storage_key, ByteView key_block)
{
    SecretBytes key(storage_key.rbegin(), storage_key.rend());
    for (std::uint8_t& byte : key)
        byte = static_cast<std::uint8_t>(~byte);
    return ToBytes(CreateHmac(hash_class, key)->As<IHmac>().Compute(key_block));
}

} // namespace velkarn::format8
