#pragma once

#include "base/guid.h"

#include <cstdint>

/// Every exchange of key material names its kind with a 16-byte identifier. The null identifier means
/// "nothing chosen"; one that is not listed here names a particular key file.
namespace velkarn {

constexpr Guid NamedKeyIdent(std::uint32_t value)
{
    return Guid(value, 0, 0, 0, 0);
}

inline constexpr Guid IDENT_PASSWORD = NamedKeyIdent(0x000031F1);
inline constexpr Guid IDENT_LOWERCASE_PASSWORD = NamedKeyIdent(0x0001AE7B);
inline constexpr Guid IDENT_BINARY_KEY = NamedKeyIdent(0x0001AFEF);
inline constexpr Guid IDENT_FILE_BASED_KEY = NamedKeyIdent(0x00110562);
inline constexpr Guid IDENT_PROTECTED_KEY = NamedKeyIdent(0x00620511);
inline constexpr Guid IDENT_PUBLIC_KEY = NamedKeyIdent(0x02009172);
inline constexpr Guid IDENT_YUBIKEY = NamedKeyIdent(0x0002AE05);
inline constexpr Guid IDENT_YUBIKEY_PASSWORD = NamedKeyIdent(0x0002AE15);
inline constexpr Guid IDENT_CELLARIN_KEY = NamedKeyIdent(0x0001EBCD);
inline constexpr Guid IDENT_RETRY_REQUEST = NamedKeyIdent(0x0001EBCE);
inline constexpr Guid IDENT_INVALID_KEY(0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFFFFFF);

/// The indexed form carries a key-block request or its answer in the first byte.
constexpr Guid IndexedKeyIdent(std::uint8_t code)
{
    return NamedKeyIdent(code);
}

constexpr std::uint8_t KeyIdentCode(const Guid& identifier)
{
    return identifier.bytes[0];
}

inline bool IsIndexedKeyIdent(const Guid& identifier)
{
    return IsPredefinedGuid(identifier);
}

constexpr bool IsPasswordIdent(const Guid& identifier)
{
    return identifier == IDENT_PASSWORD || identifier == IDENT_LOWERCASE_PASSWORD;
}

/// True for an identifier that only the key manager knows, such as that of a key file.
bool IsCustomKeyIdentity(const Guid& identifier);

/// What a key is made of. A composite or a group reports its own bit with those of its members.
namespace key_kind {
inline constexpr std::uint8_t kPassword = 0x01;
inline constexpr std::uint8_t kBinaryKey = 0x02;
inline constexpr std::uint8_t kYubikey = 0x04;
inline constexpr std::uint8_t kComposite = 0x10;
inline constexpr std::uint8_t kGroup = 0x20;
} // namespace key_kind

namespace key_rights {
inline constexpr std::uint8_t kCreate = 0x01;
inline constexpr std::uint8_t kModify = 0x02;
inline constexpr std::uint8_t kDecrypt = 0x04;
inline constexpr std::uint8_t kAll = kCreate | kModify | kDecrypt;
} // namespace key_rights

/// Any request code but kMatch asks for a new key block and lists the kinds that the engine accepts.
namespace key_request {
inline constexpr std::uint8_t kMatch = 0x80;
inline constexpr std::uint8_t kCreateAny =
    key_kind::kPassword | key_kind::kBinaryKey | key_kind::kYubikey | key_kind::kComposite | key_kind::kGroup;
} // namespace key_request

/// Any other answer is a success and holds the kind bits of the key.
namespace key_answer {
inline constexpr std::uint8_t kCancelled = 0x00;
inline constexpr std::uint8_t kFailed = 0x80; ///< set in every failure
inline constexpr std::uint8_t kPromptFailed = 0x81;
inline constexpr std::uint8_t kServerUnreachable = 0x82;
inline constexpr std::uint8_t kServerRefused = 0x83;
inline constexpr std::uint8_t kMayNotCreate = 0x84;
} // namespace key_answer

} // namespace velkarn
