#include "base/error.h"
#include "components/hash.h"
#include "engines/crypto/argon2.h"
#include "engines/crypto/classes.h"
#include "engines/crypto/gcrypt_library.h"

#include <algorithm>
#include <numeric>

namespace velkarn::crypto {
namespace {

struct HashClass {
    Guid id;
    const char16_t* name;
    int algorithm;
};

constexpr HashClass kHashClasses[] = {{class_id::kSha1, u"SHA-1", GCRY_MD_SHA1},
                                      {class_id::kSha256, u"SHA-256", GCRY_MD_SHA256},
                                      {class_id::kSha512, u"SHA-512", GCRY_MD_SHA512}};

constexpr std::uint32_t kDefaultPasses = 3;
constexpr std::uint32_t kMostPasses = 16;
constexpr std::uint8_t kNoSalt[8] = {};

/// A digest in progress: the library's handle and what it makes of it.
class DigestState : public IHashFunction {
public:
    DigestState() = default;
    /// Takes over the state of `source`, and its key.
    DigestState(gcry_md_hd_t source, std::uint32_t size) : size_(size)
    {
        gcry_md_hd_t copy = nullptr;
        Check(gcry_md_copy(&copy, source));
        handle_.reset(copy);
    }

    std::uint32_t GetDigestSize() const override { return size_; }
    void Init() override { gcry_md_reset(handle()); }

    void Update(ByteView bytes) override
    {
        if (!bytes.empty())
            gcry_md_write(handle(), bytes.data(), bytes.size());
    }

    using IHashFunction::Final;
    void Final(MutableBytes digest) override
    {
        if (digest.size() < size_)
            throw app_error(u"The buffer is too small for the digest.");
        std::copy_n(gcry_md_read(handle(), 0), size_, digest.begin());
    }

    std::unique_ptr<IHashFunction> Fork() const override
    {
        return std::make_unique<DigestState>(handle(), size_);
    }

protected:
    gcry_md_hd_t handle() const { return handle_.get(); }

    void Open(int algorithm, unsigned flags)
    {
        gcry_md_hd_t opened = nullptr;
        Check(gcry_md_open(&opened, algorithm, flags));
        handle_.reset(opened);
        size_ = gcry_md_get_algo_dlen(algorithm);
    }

private:
    Handle<gcry_md_hd_t> handle_;
    std::uint32_t size_ = 0;
};

/// What a plain digest and an HMAC have in common.
class Digest : public Component, public DigestState {
public:
    Digest(const Identity& identity, int algorithm, unsigned flags) : Component(identity), flags_(flags)
    {
        Open(algorithm);
    }

protected:
    void Open(int algorithm) { DigestState::Open(algorithm, flags_); }

private:
    unsigned flags_;
};

class Hash final : public Digest, public IHashParameters, public IPasswordHash {
public:
    Hash(const Identity& identity, int algorithm) : Digest(identity, algorithm, 0) {}

    HashDescription GetDescription() const override
    {
        HashDescription description{.sizes = {GetSize()}, .schemes = {u"Plain", u"Argon2id"}};
        description.passes.resize(kMostPasses);
        std::iota(description.passes.begin(), description.passes.end(), 1);
        return description;
    }

    std::uint32_t GetSize() const override { return GetDigestSize(); }
    std::uint32_t GetPasses() const override { return passes_; }
    std::uint32_t GetScheme() const override { return scheme_; }

    void SetSize(std::uint32_t size) override
    {
        CheckParameter(size == 0 || size == GetSize(), u"the hash size", size);
    }

    void SetPasses(std::uint32_t passes) override
    {
        CheckParameter(passes <= kMostPasses, u"the pass count", passes);
        passes_ = passes ? passes : kDefaultPasses;
    }

    void SetScheme(std::uint32_t scheme) override
    {
        CheckParameter(scheme <= hash_scheme::kArgon2id, u"the scheme", scheme);
        scheme_ = scheme ? scheme : hash_scheme::kArgon2id;
    }

    SecretBytes PasswordToKey(std::u16string_view password, ByteView salt) override
    {
        SecretBytes text;
        text.reserve(2 * password.size());
        for (const char16_t unit : password) {
            text.push_back(static_cast<std::uint8_t>(unit));
            text.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        if (scheme_ == hash_scheme::kArgon2id)
            return Argon2id(text, salt.empty() ? ByteView(kNoSalt) : salt, passes_, GetSize());
        Init();
        Update(salt);
        Update(text);
        return Final();
    }

private:
    std::uint32_t passes_ = kDefaultPasses;
    std::uint32_t scheme_ = hash_scheme::kArgon2id;
};

class Hmac final : public Digest, public IHmacParameters, public IHmac {
public:
    explicit Hmac(const Identity& identity) : Digest(identity, GCRY_MD_SHA512, GCRY_MD_FLAG_HMAC)
    {
        ApplyKey();
    }

    void SetHashFunction(const Guid& hash_class) override
    {
        const auto found = std::ranges::find(kHashClasses, hash_class, &HashClass::id);
        if (found == std::end(kHashClasses))
            throw app_error(u"HMAC does not support this hash function.");
        Open(found->algorithm);
        ApplyKey();
    }

    void SetKey(ByteView key) override
    {
        key_ = SecretBytes(key.begin(), key.end());
        ApplyKey();
    }

    SecretBytes Compute(ByteView message) override
    {
        Init();
        Update(message);
        return Final();
    }

private:
    void ApplyKey()
    {
        // The library wants an address even for an empty key.
        const void* key = key_.empty() ? static_cast<const void*>("") : key_.data();
        Check(gcry_md_setkey(handle(), key, key_.size()));
    }

    SecretBytes key_;
};

} // namespace

void RegisterHashFunctions()
{
    for (const HashClass& hash : kHashClasses)
        Register<Hash>({hash.id, ComponentKind::Hash, hash.name}, hash.algorithm);
    Register<Hmac>({class_id::kHmac, ComponentKind::Hmac, u"HMAC"});
}

} // namespace velkarn::crypto
