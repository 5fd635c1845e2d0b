#include "components/key_request.h"

#include "base/byte_io.h"

#include <algorithm>

namespace velkarn {

bool IsCustomKeyIdentity(const Guid& identifier)
{
    static constexpr std::array kNamed = {Guid(),           IDENT_INVALID_KEY,       IDENT_CELLARIN_KEY,
                                          IDENT_BINARY_KEY, IDENT_PROTECTED_KEY,     IDENT_FILE_BASED_KEY,
                                          IDENT_YUBIKEY,    IDENT_YUBIKEY_PASSWORD,  IDENT_PUBLIC_KEY,
                                          IDENT_PASSWORD,   IDENT_LOWERCASE_PASSWORD};
    return !IsIndexedKeyIdent(identifier) && std::ranges::find(kNamed, identifier) == kNamed.end();
}

Bytes ItemReference::Serialize() const
{
    return ToBytes(ByteWriter().u16(folder_type).u32(index).u32(crc).view());
}

ItemReference ItemReference::Parse(ByteView bytes)
{
    ByteReader reader(bytes);
    if (bytes.size() != kSize)
        reader.fail();
    return {.folder_type = reader.u16(), .index = reader.u32(), .crc = reader.u32()};
}

Bytes KeyParameters::Serialize() const
{
    ByteWriter writer;
    writer.guid(hash_class).u32(hash_size).u32(hash_passes).u32(hash_scheme);
    writer.guid(cipher_class)
        .u32(cipher_key_size)
        .u32(cipher_block_size)
        .u32(cipher_rounds)
        .u32(cipher_scheme);
    return ToBytes(writer.view());
}

KeyParameters KeyParameters::Read(ByteReader& reader)
{
    return {.hash_class = reader.guid(),
            .hash_size = reader.u32(),
            .hash_passes = reader.u32(),
            .hash_scheme = reader.u32(),
            .cipher_class = reader.guid(),
            .cipher_key_size = reader.u32(),
            .cipher_block_size = reader.u32(),
            .cipher_rounds = reader.u32(),
            .cipher_scheme = reader.u32()};
}

} // namespace velkarn
