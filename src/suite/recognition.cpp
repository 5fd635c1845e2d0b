#include "suite/recognition.h"

#include "base/byte_io.h"
#include "base/error.h"
#include "base/path.h"
#include "base/xfile.h"
#include "suite/format8.h"
#include "suite/options.h"

#include <algorithm>

namespace velkarn {
namespace {

using namespace class_id;

constexpr const char16_t* kExtensions[] = {u"edc", u"ebk", u"efs", u"edb", u"yl"};
constexpr std::size_t kShortestFile = 42;
constexpr std::size_t kShortestHead = 56;

constexpr std::size_t kFormat5ClassesOffset = 8;
constexpr Guid kFormat5FirstClass = ProductClass(0xFD06113AA003);
constexpr Guid kFormat5SecondClass = ProductClass(0xFD06113AA011);
constexpr Guid kFormat5Container(0x0A966DDA, 0x5888, 0x414B, 0xBC1C, 0xA43B56CEAC2A);
constexpr Guid kFormat5Backups[] = {Guid(0x2BA56B73, 0x1302, 0x4B40, 0x8E84, 0xA91E98B7553C),
                                    Guid(0x9FCBB5A2, 0xA6E8, 0x4320, 0x8B90, 0xEDD6761FB514)};

constexpr Guid kContainerAgents[] = {kContainerAgent, kFormat5ContainerAgent, kFormat3ContainerAgent};
constexpr Guid kBackupAgents[] = {kBackupAgent, kFormat5BackupAgent};
constexpr Guid kLegacyClasses[] = {kFormat5Handler, kFormat5ContainerAgent, kFormat5BackupAgent,
                                   kFormat3Handler, kFormat3ContainerAgent};

struct FormatName {
    Guid agent;
    Guid handler;
    const char16_t* name;
};

// The oldest format of each agent comes first.
constexpr FormatName kFormatNames[] = {
    {kContainerAgent, kFormat6Handler, u"Legacy Velkarn 6 Container"},
    {kContainerAgent, kFormat7Handler, u"Legacy Velkarn 7 Container"},
    {kContainerAgent, kFormat8Handler, u"Velkarn 8 Container"},
    {kContainerAgent, kFormat6FipsHandler, u"FIPS 140-2 compliant Container"},
    {kContainerAgent, kFormat7FipsHandler, u"Velkarn 7 FIPS 140-2 compliant Container"},
    {kFormat5ContainerAgent, kFormat5Handler, u"Legacy Velkarn 5 Container"},
    {kFormat3ContainerAgent, kFormat3Handler, u"Legacy Velkarn 3/4 Container"},
    {kBackupAgent, kFormat6Handler, u"Legacy Velkarn 6 Backup"},
    {kBackupAgent, kFormat7Handler, u"Legacy Velkarn 7 Backup"},
    {kBackupAgent, kFormat8Handler, u"Velkarn 8 Backup"},
    {kBackupAgent, kFormat6FipsHandler, u"FIPS 140-2 compliant Backup"},
    {kBackupAgent, kFormat7FipsHandler, u"Velkarn 7 FIPS 140-2 compliant Backup"},
    {kFormat5BackupAgent, kFormat5Handler, u"Legacy Velkarn 5 Backup"},
};

bool IsOneOf(const Guid& id, std::span<const Guid> classes)
{
    return std::ranges::find(classes, id) != classes.end();
}

/// Nothing when the file is shorter, or cannot be read.
std::optional<Bytes> ReadStart(const xstring& path, std::size_t size)
{
    try {
        Bytes bytes(size);
        xfile(path, Access::Read, Disposition::OpenExisting, Share::ReadWrite).read(bytes.data(), size);
        return bytes;
    } catch (const generic_error&) {
        return std::nullopt;
    }
}

std::optional<StorageIds> ReadFormat5Ids(ByteReader& head)
{
    head.seek(kFormat5ClassesOffset);
    if (head.guid() != kFormat5FirstClass || head.guid() != kFormat5SecondClass)
        return std::nullopt;
    const Guid kind = head.guid();
    if (kind == kFormat5Container)
        return StorageIds{kFormat5Handler, kFormat5ContainerAgent};
    if (IsOneOf(kind, kFormat5Backups))
        return StorageIds{kFormat5Handler, kFormat5BackupAgent};
    return std::nullopt;
}

Guid ConfiguredClass(BinaryOption option, const Guid& fallback)
{
    const Bytes value = GetBinaryOption(option);
    return value.size() == Guid::kSize ? ByteReader(value).guid() : fallback;
}

Guid ConfiguredHandler(BinaryOption option)
{
    // Only format 8 can take its key from Cellarin.
    return GetBooleanOption(BooleanOption::FromCellarinOnly) ? kFormat8Handler
                                                             : ConfiguredClass(option, kFormat8Handler);
}

} // namespace

bool IsVelkarnFile(const xstring& path, RecognizeBy test)
{
    if (test == RecognizeBy::Extension) {
        const xstring_nocase extension = GetFileExt(path);
        return std::ranges::any_of(kExtensions, [&](const char16_t* ours) { return extension == ours; });
    }
    const auto start = ReadStart(path, kShortestFile);
    if (!start)
        return false;
    const std::uint32_t signature = ByteReader(*start).u32();
    return signature == format8::kHeadSignature || signature == kFormat5Signature ||
           signature == kFormat3Signature;
}

std::optional<StorageIds> ReadStorageIds(const xstring& path)
{
    const auto start = ReadStart(path, kShortestHead);
    if (!start)
        return std::nullopt;
    ByteReader head(*start);
    switch (head.u32()) {
    case format8::kHeadSignature: head.seek(kHandlerClassOffset); return StorageIds{head.guid(), head.guid()};
    case kFormat5Signature: return ReadFormat5Ids(head);
    case kFormat3Signature: return StorageIds{kFormat3Handler, kFormat3ContainerAgent};
    default: return std::nullopt;
    }
}

bool IsContainerFile(const xstring& path)
{
    const auto ids = ReadStorageIds(path);
    return ids && IsOneOf(ids->agent, kContainerAgents);
}

bool IsBackupFile(const xstring& path)
{
    const auto ids = ReadStorageIds(path);
    return ids && IsOneOf(ids->agent, kBackupAgents);
}

bool IsStorageFile(const xstring& path)
{
    const auto ids = ReadStorageIds(path);
    return ids && (IsOneOf(ids->agent, kContainerAgents) || IsOneOf(ids->agent, kBackupAgents));
}

bool IsLegacyStorageId(const Guid& id)
{
    return IsOneOf(id, kLegacyClasses);
}

xstring GetStorageFormatName(const Guid& agent, const Guid& handler)
{
    for (const FormatName& format : kFormatNames)
        if (format.agent == agent && (format.handler == handler || handler.is_null()))
            return format.name;
    return u"Invalid or unknown container";
}

Guid GetDefaultContainerAgent()
{
    return ConfiguredClass(BinaryOption::ContainerAgent, kContainerAgent);
}

Guid GetDefaultContainerHandler()
{
    return ConfiguredHandler(BinaryOption::ContainerHandler);
}

Guid GetDefaultBackupAgent()
{
    return ConfiguredClass(BinaryOption::BackupAgent, kBackupAgent);
}

Guid GetDefaultBackupHandler()
{
    return ConfiguredHandler(BinaryOption::BackupHandler);
}

} // namespace velkarn
