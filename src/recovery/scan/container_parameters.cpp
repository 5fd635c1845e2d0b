#include "recovery/scan/container_parameters.h"

#include "base/byte_io.h"
#include "recovery/scan/damaged_file.h"
#include "suite/component_helpers.h"
#include "suite/format8.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"
#include "suite/verification.h"

namespace velkarn::recovery {
namespace {

using namespace class_id;

constexpr std::size_t kShortestFile = 56;
constexpr std::size_t kLongestRecord = 0xFFFF;
constexpr std::size_t kLongestLegacyHeader = 1024;

// Only a checksum guards these sizes.
bool HasPossibleSizes(const Algorithms& algorithms)
{
    const auto possible = [](std::uint32_t size) { return size > 0 && size <= 512; };
    return possible(algorithms.cipher.block_size) && possible(algorithms.cipher.key_size) &&
           possible(algorithms.hash.size);
}

bool IsContainerOrBackup(const Guid& agent)
{
    return agent == kContainerAgent || agent == kBackupAgent;
}

/// The position of the first signature at or after `from`, or npos.
std::size_t FindSignature(ByteView bytes, std::uint32_t signature, std::size_t from = 0)
{
    return AsChars(bytes).find(AsChars(ByteWriter().u32(signature).view()), from);
}

/// The header at the start of `bytes`, if it is all there and its digest is right.
std::optional<ByteView> IntactHeader(ByteView bytes)
{
    ByteReader reader(bytes);
    if (bytes.size() < sizeof(md5_digest) || reader.u32() != format8::kHeadSignature)
        return std::nullopt;
    const std::size_t size = reader.u16();
    if (size > bytes.size() || !EndsWithItsDigest(bytes.first(size)))
        return std::nullopt;
    return bytes.first(size);
}

// Formats 6 and 7

[[noreturn]] void ThrowInvalidContainer()
{
    throw app_error(u"Invalid container.");
}

bool IsKnownVersion(const Guid& handler, std::uint16_t version)
{
    if (handler == kFormat7Handler)
        return version == 0x0100 || version == 0x010A || version == 0x010C;
    return handler == kFormat6Handler && version == 0x0100;
}

/// Changes nothing when it throws.
void ParseContainerHeader(ByteView header, ContainerParameters& parameters)
{
    constexpr std::size_t kVersionOffset = 8;
    ByteReader reader(header.first(header.size() - sizeof(md5_digest)), ThrowInvalidContainer);
    ContainerParameters read = parameters;

    reader.seek(kVersionOffset);
    const std::uint16_t version = reader.u16();
    read.storage_class = reader.guid();
    if (!IsKnownVersion(read.storage_class, version) || !IsContainerOrBackup(reader.guid()))
        reader.fail();
    read.algorithms = format8::ReadAlgorithms(reader);
    read.key_kind = reader.guid();
    read.key_block = ToBytes(reader.bytes(reader.u16()));
    read.key_check_rounds = reader.u32();
    read.key_check = ToBytes(reader.bytes(read.algorithms.hash.size));
    if (reader.at_end() || !HasPossibleSizes(read.algorithms))
        reader.fail();
    parameters = std::move(read);
}

/// The header itself, its copy, or what looks like one near the end of the file.
Bytes FindContainerHeader(const DamagedFile& file)
{
    // Only the first segment holds the header: a later one that is damaged or missing must not cost it.
    const auto first = ReadVerificationInfo(file.file());
    if (first.HeaderSize > kLongestLegacyHeader)
        ThrowInvalidContainer();
    Bytes buffer;
    for (const std::uint64_t offset : {first.HeaderOffset, first.HeaderCopyOffset}) {
        const ByteView bytes = file.Read(offset, first.HeaderSize, buffer);
        if (MD5Digest(bytes) == first.HeaderDigest && IntactHeader(bytes))
            return ToBytes(*IntactHeader(bytes));
    }
    if (const auto header = IntactHeader(file.Read(0, kLongestLegacyHeader, buffer)))
        return ToBytes(*header);

    const std::uint64_t tail_size = std::min<std::uint64_t>(file.size(), kLongestLegacyHeader);
    const ByteView tail = file.Read(file.size() - tail_size, tail_size, buffer);
    const std::size_t found = FindSignature(tail, format8::kHeadSignature);
    const auto header = found == std::string_view::npos ? std::nullopt : IntactHeader(tail.subspan(found));
    if (!header)
        ThrowInvalidContainer();
    return ToBytes(*header);
}

void SetDefaultParameters(ContainerParameters& parameters)
{
    parameters.key_kind = {};
    parameters.key_check_rounds = 0;
    parameters.algorithms = {};
    FillInDefaultAlgorithms(parameters.algorithms);
}

bool ReadContainerHeader(const DamagedFile& file, ContainerParameters& parameters)
{
    try {
        ParseContainerHeader(FindContainerHeader(file), parameters);
        return true;
    } catch (const generic_error&) {
        SetDefaultParameters(parameters);
        return false;
    }
}

// Format 8

std::optional<format8::ParameterRecord> ParseStorageHeader(const DamagedFile& file)
{
    Bytes buffer;
    const auto bytes = IntactHeader(file.Read(0, kLongestRecord, buffer));
    const auto head = bytes ? format8::Head::Decode(*bytes) : std::nullopt;
    if (!head || !IsContainerOrBackup(head->agent_class) || !HasPossibleSizes(head->parameters.algorithms))
        return std::nullopt;
    return head->parameters;
}

std::optional<format8::ParameterRecord> FindParameterRecord(const DamagedFile& file)
{
    // Each window has room for a whole record that starts in its last byte.
    constexpr std::size_t kStep = 1 << 20;
    Bytes buffer;
    for (std::uint64_t offset = 0; offset < file.size(); offset += kStep) {
        const ByteView window = file.Read(offset, kStep + kLongestRecord, buffer);
        for (std::size_t at = 0; (at = FindSignature(window, format8::kParameterRecordSignature, at)) < kStep;
             ++at) {
            const auto record = format8::ParameterRecord::Decode(window.subspan(at));
            if (record && HasPossibleSizes(record->algorithms))
                return record;
        }
    }
    return std::nullopt;
}

bool ReadStorageHeader(const DamagedFile& file, ContainerParameters& parameters)
{
    auto record = ParseStorageHeader(file);
    if (!record)
        record = FindParameterRecord(file);
    if (!record)
        return false;
    parameters.storage_class = kFormat8Handler;
    parameters.algorithms = record->algorithms;
    parameters.storage_key_block = record->key_block;
    parameters.storage_key_block_tag = record->key_block_tag;
    return true;
}

} // namespace

bool ReadContainerParameters(const xstring& path, ContainerParameters& parameters)
{
    const DamagedFile file(path);
    if (file.size() < kShortestFile)
        return false;
    const auto key_data_read = [&] {
        parameters.key_source = path;
        return true;
    };
    Bytes buffer;
    ByteReader start(file.Read(0, kShortestFile, buffer));
    if (start.u32() != format8::kHeadSignature)
        return ReadStorageHeader(file, parameters) && key_data_read();

    start.seek(kHandlerClassOffset);
    const Guid handler = start.guid();
    if (handler == kFormat6FipsHandler || handler == kFormat7FipsHandler)
        throw velkarn_error("RECOVERY.ERR_FIPS");
    if (handler != kFormat6Handler && handler != kFormat7Handler && ReadStorageHeader(file, parameters))
        return key_data_read();
    if (handler == kFormat8Handler)
        throw velkarn_error("RECOVERY.NOTHING_FOUND_TEXT");
    parameters.storage_class = handler == kFormat6Handler ? kFormat6Handler : kFormat7Handler;
    if (ReadContainerHeader(file, parameters))
        return key_data_read();
    // The defaults know no key, so none is checked.
    parameters.key_source.clear();
    return false;
}

void FillInDefaultAlgorithms(Algorithms& algorithms)
{
    if (!CreateComponent(algorithms.cipher.class_id, ComponentKind::Cipher))
        algorithms.cipher = GetCipherSettings(*CreateDefaultCipher());
    if (!CreateComponent(algorithms.compressor.class_id, ComponentKind::Compressor))
        algorithms.compressor = GetCompressorSettings(*CreateDefaultCompressor());
    if (!CreateComponent(algorithms.hash.class_id, ComponentKind::Hash))
        algorithms.hash = GetHashSettings(*CreateDefaultHashFunction());
}

} // namespace velkarn::recovery
