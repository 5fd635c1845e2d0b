#include "keys/yubikey/dump.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/xfile.h"
#include "keys/md5_trailer.h"
#include "keys/random_bytes.h"
#include "keys/yubikey/hmac_calculator.h"
#include "suite/velkarn_error.h"

#include <limits>

namespace velkarn::yubikey {
namespace {

constexpr std::uint32_t kDumpMagic = 0x113BF001;

[[noreturn]] void ThrowTooLarge()
{
    throw velkarn_error("KM.YKERR_DUMP_TOO_LARGE");
}

} // namespace

SecretBytes SerializeYubikeyDump(const std::vector<SecretBytes>& blocks)
{
    ByteWriter out;
    out.u32(kDumpMagic).u32(static_cast<std::uint32_t>(blocks.size()));
    for (const SecretBytes& block : blocks) {
        if (block.size() > std::numeric_limits<std::uint16_t>::max())
            ThrowTooLarge();
        out.u16(static_cast<std::uint16_t>(block.size())).bytes(block);
    }
    SecretBytes file = AppendMd5(std::move(out));
    if (file.size() > kMaxDumpSize)
        ThrowTooLarge();
    return file;
}

std::vector<SecretBytes> ParseYubikeyDump(ByteView file)
{
    ByteReader reader(StripMd5(file).value_or(ByteView()), ThrowNotDump);
    if (reader.u32() != kDumpMagic)
        reader.fail();
    std::vector<SecretBytes> blocks;
    for (std::uint32_t left = reader.u32(); left > 0; --left) {
        const ByteView block = reader.bytes(reader.u16());
        AttributeBlock::Parse(block);
        blocks.push_back(ToSecretBytes(block));
    }
    if (!reader.at_end())
        reader.fail();
    return blocks;
}

std::vector<SecretBytes> LoadYubikeyDumpFile(const xstring& path)
{
    if (FileSize(path) > kMaxDumpSize)
        ThrowTooLarge();
    return ParseYubikeyDump(FileLoad(path));
}

bool LooksLikeYubikeyDump(const xstring& path)
{
    std::array<std::uint8_t, sizeof kDumpMagic> head{};
    xfile(path, Access::Read, Disposition::OpenExisting, Share::Read).read_some(head.data(), head.size());
    return ByteReader(head).u32() == kDumpMagic || xstring_nocase(GetFileExt(path)) == u"yld";
}

void yubikey_dump::load(const xstring& path)
{
    const std::vector<SecretBytes> stored = LoadYubikeyDumpFile(path);
    blocks_.clear();
    indexes_.clear();
    for (const SecretBytes& block : stored) {
        Guid identifier;
        do {
            FillRandomBytes(identifier.bytes);
        } while (!indexes_.emplace(identifier, blocks_.size()).second);
        blocks_.push_back(AttributeBlock::Parse(block));
    }
}

std::vector<YUBIKEY_STORAGE_RECORD> yubikey_dump::get_key_records() const
{
    std::vector<YUBIKEY_STORAGE_RECORD> records;
    for (const AttributeBlock& block : blocks_)
        records.push_back(block.MakeRecord());
    return records;
}

std::optional<SecretBytes> yubikey_dump::find_response(const YubikeyChallenge& challenge) const
{
    for (const AttributeBlock& block : blocks_) {
        if (std::optional<SecretBytes> response = block.FindResponse(challenge))
            return response;
    }
    return std::nullopt;
}

std::vector<Guid> yubikey_dump::get_secret_keys() const
{
    std::vector<Guid> identifiers;
    for (const auto& [identifier, index] : indexes_) {
        if (blocks_[index].has_secret())
            identifiers.push_back(identifier);
    }
    return identifiers;
}

SecretBytes yubikey_dump::get_response(const Guid& identifier, const YubikeyChallenge& challenge) const
{
    const auto found = indexes_.find(identifier);
    if (found == indexes_.end())
        throw app_error("yubikey_dump::get_response : Unknown GUID.");
    const AttributeBlock& block = blocks_[found->second];
    if (block.type != 1 && block.type != 2)
        throw app_error("yubikey_dump::get_response : Unknown attribute block.");
    return HmacCalculator(block.secret).Compute(challenge);
}

} // namespace velkarn::yubikey
