#pragma once

#include "base/bytes.h"
#include "base/guid.h"
#include "base/xstring.h"
#include "components/key_material.h"

#include <cstdint>
#include <vector>

namespace velkarn {

using PromptFlags = std::uint32_t;

namespace prompt_flag {
inline constexpr PromptFlags kPasswordShown = 0x1;
inline constexpr PromptFlags kPasswordHidden = 0x2;
inline constexpr PromptFlags kForceReenter = 0x10; ///< also while the password is shown
inline constexpr PromptFlags kExistingKey = 0x20;
inline constexpr PromptFlags kLowercase = 0x80;
inline constexpr PromptFlags kCellarinKeys = 0x200; ///< the caller can fetch keys from the key server
inline constexpr PromptFlags kNoBinaryKeys = 0x400;
inline constexpr PromptFlags kNoProtectedKeys = 0x800; ///< no password together with a key file or a YubiKey
inline constexpr PromptFlags kNoYubikeys = 0x1000;
inline constexpr PromptFlags kNoDefaultKey = 0x10000;
inline constexpr PromptFlags kNoDriveScan = 0x20000;
inline constexpr PromptFlags kIgnoreExtensions = 0x200000;
inline constexpr PromptFlags kRecurseSubdirs = 0x400000;
inline constexpr PromptFlags kVirtualKeyboardShown = 0x1000000;
inline constexpr PromptFlags kVirtualKeyboardHidden = 0x2000000;
inline constexpr PromptFlags kNewKeyBlock = 0x40000000;
inline constexpr PromptFlags kKeyBlock = 0x80008000; ///< a YubiKey's challenge is 8 bytes and zeros
} // namespace prompt_flag

struct YubikeyAnswer {
    enum class Status { Answered, NoMatch, Cancelled };

    Status status = Status::Cancelled;
    SecretBytes key;
    bool second_pair = false;
};

/// Asks the user for key material, and remembers the key files that it has read by their identifiers.
/// Questions go through the key prompt, which knows their owner window. A cancelled one throws user_abort
/// unless said otherwise.
class IKeyManager {
public:
    virtual void SetDefaultKeyFile(const xstring& path) = 0;

    virtual xstring PromptPassword(PromptFlags flags, const xstring& prompt_text) = 0;
    /// Any material that the flags allow.
    virtual KeyMaterial AskKey(PromptFlags flags, const xstring& prompt_text) = 0;
    /// Null when the user cancelled.
    virtual Guid ChooseKeyFile(PromptFlags flags, const xstring& prompt_text) = 0;
    /// Finds the key file with this identifier, asking for it when it is not at hand.
    virtual void PrepareKeyRequest(PromptFlags flags, const Guid& identifier) = 0;
    /// 64 bytes made from a key file, or from any other file, that the user chooses.
    virtual SecretBytes AnswerFileKeyRequest() = 0;
    virtual YubikeyAnswer AnswerYubikeyRequest(const YubikeyKeyRequest& request) = 0;

    /// IDENT_INVALID_KEY when the file is not a key file.
    virtual Guid IdentifyKeyFile(const xstring& path) = 0;
    /// The default key file, unless the flags leave it out, then the key files on removable drives, unless
    /// they leave out the drive scan.
    virtual std::vector<Guid> ScanForKeyFiles(PromptFlags flags) = 0;

    virtual bool HasKey(const Guid& identifier) const = 0;
    /// These four throw for an identifier that HasKey denies.
    virtual SecretBytes ReadKeyMaterial(const Guid& identifier) const = 0;
    virtual std::uint64_t GetKeyAttribute(const Guid& identifier) const = 0;
    virtual xstring GetKeyName(const Guid& identifier) const = 0; ///< the file's path
    virtual xstring GetSuggestedName(const Guid& identifier) const = 0;

    virtual void ForgetKeys() = 0;

protected:
    ~IKeyManager() = default;
};

class IKeyManagerOptions {
public:
    /// The oldest agents take a file-based key from the file's first bytes instead of its digest.
    virtual void SetLegacyFileKeys(bool legacy) = 0;

protected:
    ~IKeyManagerOptions() = default;
};

} // namespace velkarn
