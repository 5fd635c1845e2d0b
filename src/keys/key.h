#pragma once

#include "base/byte_io.h"
#include "components/key_identifiers.h"
#include "components/key_material.h"

#include <functional>
#include <memory>
#include <optional>

/// A key turns material into key bytes. One that is built from material can be stored; one that is loaded
/// holds only verifiers, and must be matched with material before it yields its bytes.
namespace velkarn::passwords {

class CKeyBlock;

/// Stored in files. The top three bits are the nesting level.
enum class KeyCode : std::uint8_t { Password = 1, BinaryKey = 5, Yubikey = 8, Composite = 111, Group = 188 };

/// 0 when the key is now defined; otherwise the kinds still missing, with kNoMatch when the material was of
/// no use.
using MatchResult = std::uint8_t;
inline constexpr MatchResult kNoMatch = 0x80;

/// Answers a challenge with 20 bytes, or with nothing when the YubiKey fails.
using YubikeyResponder = std::function<std::optional<SecretBytes>(const YubikeyChallenge&)>;

class CKey {
public:
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    virtual ~CKey() = default;

    KeyCode code() const { return code_; }
    std::uint8_t rights() const { return rights_; }
    bool loaded() const { return loaded_; }
    void AddRights(std::uint8_t rights) { rights_ |= rights; }

    /// Throws until the key is defined.
    const SecretBytes& KeyBytes() const;
    bool HasSameBytes(const CKey& other) const;

    virtual std::uint8_t GetMissingKinds() const = 0;
    virtual bool IsDefined() const { return GetMissingKinds() == 0; }
    virtual std::uint8_t GetKindBits() const = 0;

    virtual MatchResult MatchPassword(const xstring& /*text*/) { return GetMissingKinds(); }
    virtual MatchResult MatchBinaryKey(ByteView /*material*/) { return GetMissingKinds(); }
    virtual MatchResult MatchYubikey(const YubikeyResponder& /*responder*/) { return GetMissingKinds(); }

    void Store(ByteWriter& out) const;
    /// Recomputes the key bytes of a key that has members. A simple key has its own as soon as it is defined.
    virtual void ComputeKey() {}

protected:
    CKey(CKeyBlock& block, KeyCode code, std::uint8_t rights);
    /// The reader stands behind the kind byte.
    CKey(CKeyBlock& block, KeyCode code, ByteReader& stored);

    /// What follows the kind and the rights.
    virtual void StoreBody(ByteWriter& out) const = 0;
    /// Throws unless the key was loaded; `offered` is the kind of the material.
    void RequireLoaded(KeyCode offered) const;

    CKeyBlock& block_;
    std::uint8_t rights_;
    SecretBytes key_bytes_; ///< Empty until computed.

private:
    KeyCode code_;
    bool loaded_;
};

using KeyPtr = std::unique_ptr<CKey>;

/// What the three simple kinds share. The material itself is never kept.
class CSimpleKey : public CKey {
public:
    std::uint8_t GetMissingKinds() const override { return key_bytes_.empty() ? GetKindBits() : 0; }
    std::uint8_t GetKindBits() const override;
    ByteView verifier() const { return verifier_; }

protected:
    CSimpleKey(CKeyBlock& block, KeyCode code, std::uint8_t rights, SecretBytes key_bytes);
    CSimpleKey(CKeyBlock& block, KeyCode code, ByteReader& stored);

    /// `derive` gives the key bytes of the offered material, and is called only when they are needed.
    MatchResult Match(const std::function<std::optional<SecretBytes>()>& derive);

private:
    void StoreBody(ByteWriter& out) const override { out.bytes(verifier_); }

    SecretBytes verifier_;
};

class CPassword final : public CSimpleKey {
public:
    /// White space is trimmed and collapsed; a password that leaves nothing is refused.
    CPassword(CKeyBlock& block, const xstring& text, std::uint8_t rights = key_rights::kAll);
    CPassword(CKeyBlock& block, ByteReader& stored) : CSimpleKey(block, KeyCode::Password, stored) {}

    MatchResult MatchPassword(const xstring& text) override;
};

class CBinaryKey final : public CSimpleKey {
public:
    CBinaryKey(CKeyBlock& block, ByteView material, std::uint8_t rights = key_rights::kAll);
    CBinaryKey(CKeyBlock& block, ByteReader& stored) : CSimpleKey(block, KeyCode::BinaryKey, stored) {}

    MatchResult MatchBinaryKey(ByteView material) override;
};

class CYubikey final : public CSimpleKey {
public:
    /// `response` answers the key block's Challenge().
    CYubikey(CKeyBlock& block, ByteView response, std::uint8_t rights = key_rights::kAll);
    CYubikey(CKeyBlock& block, ByteReader& stored) : CSimpleKey(block, KeyCode::Yubikey, stored) {}

    MatchResult MatchYubikey(const YubikeyResponder& responder) override;
};

constexpr int NestingLevel(KeyCode code)
{
    return static_cast<int>(code) & 0xE0;
}

/// The form in which a password counts: trimmed, inner white space collapsed.
xstring NormalPassword(xstring text);

[[noreturn]] void ThrowBaseKeyNotAvailable();

} // namespace velkarn::passwords
