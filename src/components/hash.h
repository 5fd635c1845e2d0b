#pragma once

#include "base/bytes.h"
#include "components/component.h"

#include <memory>
#include <string_view>
#include <vector>

// A hash component offers IHashParameters, IHashFunction and IPasswordHash;
// the HMAC component offers IHmacParameters, IHashFunction and IHmac. Sizes are in bytes.
namespace velkarn {

namespace hash_scheme {
inline constexpr std::uint32_t kPlain = 1;
inline constexpr std::uint32_t kArgon2id = 2;
} // namespace hash_scheme

/// The values that a hash function accepts. Scheme n is `schemes[n - 1]`.
struct HashDescription {
    std::vector<std::uint32_t> sizes, passes;
    std::vector<xstring> schemes;
};

/// 0 means the default; an impossible value throws `app_error`. Passes and scheme bear on passwords only.
class IHashParameters {
public:
    virtual ~IHashParameters() = default;

    virtual HashDescription GetDescription() const = 0;

    virtual std::uint32_t GetSize() const = 0;
    virtual std::uint32_t GetPasses() const = 0;
    virtual std::uint32_t GetScheme() const = 0;

    virtual void SetSize(std::uint32_t size) = 0;
    virtual void SetPasses(std::uint32_t passes) = 0;
    virtual void SetScheme(std::uint32_t scheme) = 0;
};

class IHashFunction {
public:
    virtual ~IHashFunction() = default;

    virtual std::uint32_t GetDigestSize() const = 0;

    /// Starts a digest. Cheap, also for an HMAC whose key has not changed.
    virtual void Init() = 0;
    virtual void Update(ByteView bytes) = 0;
    /// Writes GetDigestSize() bytes; `digest` has room for them.
    virtual void Final(MutableBytes digest) = 0;

    /// A digest of the same function and key that has taken in what this one has, and goes on by itself. Many
    /// messages that begin alike thus take in their common beginning once.
    virtual std::unique_ptr<IHashFunction> Fork() const = 0;

    SecretBytes Final()
    {
        SecretBytes digest(GetDigestSize());
        Final(digest);
        return digest;
    }
};

class IPasswordHash {
public:
    virtual ~IPasswordHash() = default;

    /// Hash-size bytes from the salt and the UTF-16LE password: their digest under the plain scheme,
    /// Argon2id under the other, which is slow on purpose.
    virtual SecretBytes PasswordToKey(std::u16string_view password, ByteView salt = {}) = 0;
};

class IHmacParameters {
public:
    virtual ~IHmacParameters() = default;

    /// By its class. Throws `app_error` for a class that is no hash function.
    virtual void SetHashFunction(const Guid& hash_class) = 0;
    virtual void SetKey(ByteView key) = 0;
};

class IHmac {
public:
    virtual ~IHmac() = default;

    /// Init, Update and Final in one.
    virtual SecretBytes Compute(ByteView message) = 0;
};

} // namespace velkarn
