#pragma once

#include "keys/yubikey/key_set.h"

#include <map>

/// A dump (*.yld) carries the attribute blocks of a YubiKey list, unencrypted: a magic number, a count, each
/// block behind its length, and an MD5.
namespace velkarn::yubikey {

inline constexpr std::size_t kMaxDumpSize = 10 * 1024 * 1024;

/// Throws "KM.YKERR_DUMP_TOO_LARGE" for what no reader would accept.
SecretBytes SerializeYubikeyDump(const std::vector<SecretBytes>& blocks);
/// Every block that is returned passes AttributeBlock::Parse. Throws "KM.YKERR_NOT_DUMP".
std::vector<SecretBytes> ParseYubikeyDump(ByteView file);
/// Also throws "KM.YKERR_DUMP_TOO_LARGE".
std::vector<SecretBytes> LoadYubikeyDumpFile(const xstring& path);

/// Whether the file sets out to be a dump, whole or not.
bool LooksLikeYubikeyDump(const xstring& path);

class yubikey_dump final : public yubikey_key_set {
public:
    yubikey_dump() = default;
    explicit yubikey_dump(const xstring& path) { load(path); }

    /// The records get new identifiers each time.
    void load(const xstring& path);

    void close() override {}
    std::vector<YUBIKEY_STORAGE_RECORD> get_key_records() const override;
    std::optional<SecretBytes> find_response(const YubikeyChallenge& challenge) const override;
    std::vector<Guid> get_secret_keys() const override;
    SecretBytes get_response(const Guid& identifier, const YubikeyChallenge& challenge) const override;

private:
    std::vector<AttributeBlock> blocks_;
    std::map<Guid, std::size_t> indexes_;
};

} // namespace velkarn::yubikey
