#include "keys/key_file.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/xfile.h"
#include "components/class_ids.h"
#include "components/key_identifiers.h"
#include "keys/md5_trailer.h"
#include "keys/random_bytes.h"

#include <ctime>

namespace velkarn {
namespace {

constexpr std::size_t kFixedPartSize = 2 * Guid::kSize + kBinaryKeySize;
// Room for any name, yet small enough that a drive scan does not read every file that it meets.
constexpr std::uint64_t kMaxFileSize = 0x21000;

} // namespace

SecretBytes SerializeKeyFile(const KeyFile& key)
{
    ByteWriter out;
    out.guid(class_id::kKeyManager).guid(key.identifier).bytes(key.material);
    if (key.attribute != KeyFile::kNoAttribute)
        out.u64(key.attribute).utf16(key.name);
    return AppendMd5(std::move(out));
}

std::optional<KeyFile> ParseKeyFile(ByteView bytes)
{
    const std::optional<ByteView> contents = StripMd5(bytes);
    if (!contents || contents->size() < kFixedPartSize)
        return std::nullopt;

    ByteReader reader(*contents);
    if (reader.guid() != class_id::kKeyManager)
        return std::nullopt;
    KeyFile key;
    key.identifier = reader.guid();
    key.material = ToSecretBytes(reader.bytes(kBinaryKeySize));
    // A file that called itself a password or a retry would be taken for one.
    if (!IsCustomKeyIdentity(key.identifier) || key.identifier == IDENT_RETRY_REQUEST)
        return std::nullopt;
    if (reader.at_end())
        return key;

    if (reader.remaining() < sizeof key.attribute || reader.remaining() % sizeof(char16_t) != 0)
        return std::nullopt;
    key.attribute = reader.u64();
    key.name = xstring::from_utf16le(reader.rest());
    return key;
}

std::optional<KeyFile> LoadKeyFile(const xstring& path)
{
    try {
        const std::uint64_t size = FileSize(path);
        if (size < kFixedPartSize || size > kMaxFileSize)
            return std::nullopt;
        return ParseKeyFile(FileLoad(path));
    } catch (const win_error&) {
        return std::nullopt;
    }
}

void SaveKeyFile(const xstring& path, const KeyFile& key)
{
    xfile file(path, Access::Write, Disposition::CreateNew, Share::None, kPrivateFileMode);
    try {
        file.write(SerializeKeyFile(key));
        file.flush();
        file.close();
        SyncParentDir(path);
    } catch (const generic_error&) {
        xfile::delete_file(path);
        throw;
    }
}

void CreateKeyFile(const xstring& path)
{
    KeyFile key{.identifier = {},
                .material = SecretBytes(kBinaryKeySize),
                .attribute = static_cast<std::uint64_t>(std::time(nullptr)),
                .name = GetFileBaseName(path)};
    FillRandomBytes(key.identifier.bytes);
    FillRandomBytes(key.material);
    SaveKeyFile(path, key);
}

} // namespace velkarn
