#include "keys/key.h"

#include "base/error.h"
#include "keys/key_block.h"

namespace velkarn::passwords {
namespace {

SecretBytes PasswordBytes(CKeyBlock& block, const xstring& text)
{
    const xstring password = NormalPassword(text);
    if (password.empty())
        throw app_error("CPassword : Password is empty.");
    return block.StretchPassword(password);
}

SecretBytes BinaryKeyBytes(CKeyBlock& block, ByteView material)
{
    if (material.size() != kBinaryKeySize)
        throw app_error("CBinaryKey : No binary key set.");
    return block.SaltedDigest(material);
}

SecretBytes YubikeyBytes(CKeyBlock& block, ByteView response)
{
    if (response.size() != kYubikeyResponseSize)
        throw app_error("CYubikey : No response set.");
    return block.SaltedDigest(response);
}

} // namespace

xstring NormalPassword(xstring text)
{
    text.trim_and_collapse();
    return text;
}

void ThrowBaseKeyNotAvailable()
{
    throw app_error("CKey : Base key is not available (not matched).");
}

CKey::CKey(CKeyBlock& block, KeyCode code, std::uint8_t rights)
    : block_(block), rights_(rights), code_(code), loaded_(false)
{}

CKey::CKey(CKeyBlock& block, KeyCode code, ByteReader& stored)
    : block_(block), rights_(stored.u8()), code_(code), loaded_(true)
{}

const SecretBytes& CKey::KeyBytes() const
{
    if (key_bytes_.empty())
        ThrowBaseKeyNotAvailable();
    return key_bytes_;
}

bool CKey::HasSameBytes(const CKey& other) const
{
    return !key_bytes_.empty() && SameBytes(key_bytes_, other.key_bytes_);
}

void CKey::Store(ByteWriter& out) const
{
    if (loaded_)
        throw app_error("CKey : Can't store loaded key.");
    // Members can cancel out in the XOR, as A, B and "A with B" do. Anybody could open such a file.
    if (IsAllZero(KeyBytes()))
        throw app_error("CKey : The parts of the key cancel each other out.");
    out.u8(static_cast<std::uint8_t>(code_)).u8(rights_);
    StoreBody(out);
}

void CKey::RequireLoaded(KeyCode offered) const
{
    if (loaded_)
        return;
    const char* material = offered == KeyCode::Password    ? "password"
                           : offered == KeyCode::BinaryKey ? "binary key"
                                                           : "Yubikey";
    throw app_error("CKey : Can't match fully defined (not loaded) %s.", material);
}

CSimpleKey::CSimpleKey(CKeyBlock& block, KeyCode code, std::uint8_t rights, SecretBytes key_bytes)
    : CKey(block, code, rights), verifier_(block.DeriveKeyVerifier(key_bytes))
{
    key_bytes_ = std::move(key_bytes);
}

CSimpleKey::CSimpleKey(CKeyBlock& block, KeyCode code, ByteReader& stored)
    : CKey(block, code, stored), verifier_(ToSecretBytes(stored.bytes(block.key_length())))
{}

std::uint8_t CSimpleKey::GetKindBits() const
{
    return code() == KeyCode::Password    ? key_kind::kPassword
           : code() == KeyCode::BinaryKey ? key_kind::kBinaryKey
                                          : key_kind::kYubikey;
}

MatchResult CSimpleKey::Match(const std::function<std::optional<SecretBytes>()>& derive)
{
    RequireLoaded(code());
    if (IsDefined())
        return 0;
    std::optional<SecretBytes> candidate = derive();
    if (!candidate || !SameBytes(block_.DeriveKeyVerifier(*candidate), verifier_))
        return kNoMatch | GetKindBits();
    key_bytes_ = std::move(*candidate);
    return 0;
}

CPassword::CPassword(CKeyBlock& block, const xstring& text, std::uint8_t rights)
    : CSimpleKey(block, KeyCode::Password, rights, PasswordBytes(block, text))
{}

MatchResult CPassword::MatchPassword(const xstring& text)
{
    return Match([&] { return PasswordBytes(block_, text); });
}

CBinaryKey::CBinaryKey(CKeyBlock& block, ByteView material, std::uint8_t rights)
    : CSimpleKey(block, KeyCode::BinaryKey, rights, BinaryKeyBytes(block, material))
{}

MatchResult CBinaryKey::MatchBinaryKey(ByteView material)
{
    return Match([&] { return BinaryKeyBytes(block_, material); });
}

CYubikey::CYubikey(CKeyBlock& block, ByteView response, std::uint8_t rights)
    : CSimpleKey(block, KeyCode::Yubikey, rights, YubikeyBytes(block, response))
{}

MatchResult CYubikey::MatchYubikey(const YubikeyResponder& responder)
{
    return Match([&]() -> std::optional<SecretBytes> {
        const std::optional<SecretBytes> response = responder(block_.Challenge());
        if (!response)
            return std::nullopt;
        return YubikeyBytes(block_, *response);
    });
}

} // namespace velkarn::passwords
