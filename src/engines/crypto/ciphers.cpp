#include "base/error.h"
#include "engines/crypto/cipher_stream.h"
#include "engines/crypto/classes.h"
#include "engines/crypto/gcrypt_library.h"

#include <algorithm>
#include <array>

namespace velkarn::crypto {
namespace {

struct Variant {
    std::uint32_t key_size;
    std::uint32_t rounds;
    int algorithm;
};

// The last variant of each cipher is its default.
constexpr Variant kAes[] = {
    {16, 10, GCRY_CIPHER_AES128}, {24, 12, GCRY_CIPHER_AES192}, {32, 14, GCRY_CIPHER_AES256}};
constexpr Variant kTwofish[] = {{16, 16, GCRY_CIPHER_TWOFISH128}, {32, 16, GCRY_CIPHER_TWOFISH}};
constexpr Variant kSerpent[] = {
    {16, 32, GCRY_CIPHER_SERPENT128}, {24, 32, GCRY_CIPHER_SERPENT192}, {32, 32, GCRY_CIPHER_SERPENT256}};

constexpr std::size_t kLongestKey = 32;
constexpr std::uint32_t kOnlyScheme = 1;

// In the order of ChainingMode.
constexpr int kLibraryModes[] = {GCRY_CIPHER_MODE_ECB, GCRY_CIPHER_MODE_CBC, GCRY_CIPHER_MODE_CFB,
                                 GCRY_CIPHER_MODE_OFB, GCRY_CIPHER_MODE_CTR};

using Block = std::array<std::uint8_t, kBlockSize>;

void CopyPadded(ByteView from, MutableBytes to)
{
    const std::size_t size = std::min(from.size(), to.size());
    std::fill(std::copy_n(from.begin(), size, to.begin()), to.end(), 0);
}

class Cipher final : public Component, public ICipherParameters, public IBlockCipher, public ICipherStream {
public:
    Cipher(const Identity& identity, std::span<const Variant> variants)
        : Component(identity), variants_(variants), variant_(&variants.back())
    {}

    CipherDescription GetDescription() const override
    {
        CipherDescription description{
            .block_sizes = {kBlockSize}, .rounds = {variant_->rounds}, .schemes = {u"Standard"}};
        for (const Variant& variant : variants_)
            description.key_sizes.push_back(variant.key_size);
        return description;
    }

    std::uint32_t GetKeySize() const override { return variant_->key_size; }
    std::uint32_t GetBlockSize() const override { return kBlockSize; }
    std::uint32_t GetRounds() const override { return variant_->rounds; }
    std::uint32_t GetScheme() const override { return kOnlyScheme; }
    ChainingMode GetChainingMode() const override { return mode_; }

    void SetKeySize(std::uint32_t size) override
    {
        const auto found =
            size ? std::ranges::find(variants_, size, &Variant::key_size) : variants_.end() - 1;
        CheckParameter(found != variants_.end(), u"the key size", size);
        if (variant_ != &*found)
            Finish();
        variant_ = &*found;
    }

    void SetBlockSize(std::uint32_t size) override
    {
        CheckParameter(size == 0 || size == kBlockSize, u"the block size", size);
    }

    void SetRounds(std::uint32_t rounds) override
    {
        CheckParameter(rounds == 0 || rounds == variant_->rounds, u"the round count", rounds);
    }

    void SetScheme(std::uint32_t scheme) override
    {
        CheckParameter(scheme <= kOnlyScheme, u"the scheme", scheme);
    }

    void SetChainingMode(ChainingMode mode) override
    {
        CheckParameter(mode <= ChainingMode::Ctr, u"the chaining mode", static_cast<std::uint32_t>(mode));
        if (mode_ != mode)
            Finish();
        mode_ = mode;
    }

    void SetKey(ByteView key) override
    {
        key_.resize(kLongestKey);
        CopyPadded(key, key_);
        key_scheduled_ = false;
    }

    void SetIV(ByteView iv) override { CopyPadded(iv, iv_); }

    void Init() override
    {
        ScheduleKey();
        if (mode_ == ChainingMode::Ctr)
            Check(gcry_cipher_setctr(handle_.get(), iv_.data(), iv_.size()));
        else if (mode_ != ChainingMode::Ecb)
            Check(gcry_cipher_setiv(handle_.get(), iv_.data(), iv_.size()));
    }

    void Encrypt(MutableBytes data) override { Encrypt(data, data); }
    void Decrypt(MutableBytes data) override { Decrypt(data, data); }

    void Encrypt(ByteView input, MutableBytes output) override
    {
        if (!input.empty())
            Check(gcry_cipher_encrypt(Started(), output.data(), output.size(), input.data(), input.size()));
    }

    void Decrypt(ByteView input, MutableBytes output) override
    {
        if (!input.empty())
            Check(gcry_cipher_decrypt(Started(), output.data(), output.size(), input.data(), input.size()));
    }

    void Finish() override
    {
        handle_.reset();
        key_scheduled_ = false;
    }

    void Init(CipherDirection direction, IDataSink& sink) override
    {
        stream_.Start(direction, mode_ == ChainingMode::Ecb || mode_ == ChainingMode::Cbc, sink);
    }

    void Write(ByteView bytes) override { stream_.Write(bytes); }
    void Done() override { stream_.Done(); }

private:
    void ScheduleKey()
    {
        if (key_scheduled_)
            return;
        if (key_.empty())
            throw app_error(u"The cipher has no key.");
        if (!handle_) {
            gcry_cipher_hd_t opened = nullptr;
            Check(gcry_cipher_open(&opened, variant_->algorithm, kLibraryModes[static_cast<int>(mode_)], 0));
            handle_.reset(opened);
        }
        Check(gcry_cipher_setkey(handle_.get(), key_.data(), variant_->key_size));
        key_scheduled_ = true;
    }

    gcry_cipher_hd_t Started() const
    {
        if (!handle_)
            throw app_error(u"The cipher has not been started.");
        return handle_.get();
    }

    std::span<const Variant> variants_;
    const Variant* variant_;
    ChainingMode mode_ = ChainingMode::Ctr;
    SecretBytes key_;
    Block iv_{};
    Handle<gcry_cipher_hd_t> handle_;
    bool key_scheduled_ = false;
    CipherStream stream_{*this};
};

} // namespace

void RegisterCiphers()
{
    Register<Cipher>({class_id::kAes, ComponentKind::Cipher, u"AES"}, std::span(kAes));
    Register<Cipher>({class_id::kTwofish, ComponentKind::Cipher, u"Twofish"}, std::span(kTwofish));
    Register<Cipher>({class_id::kSerpent, ComponentKind::Cipher, u"Serpent"}, std::span(kSerpent));
}

} // namespace velkarn::crypto
