#include "keys/complex_keys.h"

#include "components/algorithms.h"
#include "keys/key_block.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <set>
#include <utility>

namespace velkarn::passwords {
namespace {

ComponentPtr CreateGroupCipher(const KeyParameters& parameters)
{
    ComponentPtr cipher = CreateCipher({.class_id = parameters.cipher_class,
                                        .key_size = parameters.cipher_key_size,
                                        .block_size = parameters.cipher_block_size,
                                        .rounds = parameters.cipher_rounds,
                                        .scheme = parameters.cipher_scheme,
                                        .mode = ChainingMode::Ecb});
    if (!cipher)
        throw velkarn_error("ERR.CIPHER_NOT_INSTALLED");
    return cipher;
}

void Transform(IVelkarnComponent& component, CipherDirection direction, ByteView key, MutableBytes data)
{
    component.As<ICipherParameters>().SetKey(key);
    auto& cipher = component.As<IBlockCipher>();
    cipher.Init();
    if (direction == CipherDirection::Encrypt)
        cipher.Encrypt(data);
    else
        cipher.Decrypt(data);
    cipher.Finish();
}

} // namespace

KeyPtr LoadStoredKey(CKeyBlock& block, ByteReader& stored, int outer_level)
{
    const auto code = static_cast<KeyCode>(stored.u8());
    if (NestingLevel(code) >= outer_level)
        stored.fail();
    switch (code) {
    case KeyCode::Password: return std::make_unique<CPassword>(block, stored);
    case KeyCode::BinaryKey: return std::make_unique<CBinaryKey>(block, stored);
    case KeyCode::Yubikey: return std::make_unique<CYubikey>(block, stored);
    case KeyCode::Composite: return std::make_unique<CCompositeKey>(block, stored);
    case KeyCode::Group: return std::make_unique<CGroupKey>(block, stored);
    }
    stored.fail();
}

KeyPtr MakeCompositeKey(CKeyBlock& block, KeyPtr first, KeyPtr second)
{
    auto composite = std::make_unique<CCompositeKey>(block);
    composite->AddSubkey(std::move(first));
    composite->AddSubkey(std::move(second));
    return composite;
}

void CComplexKey::AddSubkey(KeyPtr key)
{
    if (NestingLevel(key->code()) >= NestingLevel(code()))
        throw app_error("AddSubkey : Subkey level must be less than complex key level.");
    for (const KeyPtr& present : subkeys_) {
        if (present->HasSameBytes(*key)) {
            present->AddRights(key->rights());
            return;
        }
    }
    if (subkeys_.size() == kMaxSubkeys)
        throw app_error("AddSubkey : Too many subkeys.");
    subkeys_.push_back(std::move(key));
    ComputeKey();
}

std::uint8_t CComplexKey::GetMissingKinds() const
{
    std::uint8_t kinds = 0;
    for (const KeyPtr& key : subkeys_)
        kinds |= key->GetMissingKinds();
    return kinds;
}

std::uint8_t CComplexKey::GetKindBits() const
{
    std::uint8_t kinds = code() == KeyCode::Group ? key_kind::kGroup : key_kind::kComposite;
    for (const KeyPtr& key : subkeys_)
        kinds |= key->GetKindBits();
    return kinds;
}

MatchResult CComplexKey::MatchPassword(const xstring& text)
{
    return Match(KeyCode::Password, [&](CKey& key) { return key.MatchPassword(text); });
}

MatchResult CComplexKey::MatchBinaryKey(ByteView material)
{
    return Match(KeyCode::BinaryKey, [&](CKey& key) { return key.MatchBinaryKey(material); });
}

MatchResult CComplexKey::MatchYubikey(const YubikeyResponder& responder)
{
    return Match(KeyCode::Yubikey, [&](CKey& key) { return key.MatchYubikey(responder); });
}

std::size_t CComplexKey::ReadCount(ByteReader& stored)
{
    const std::size_t count = stored.u8();
    if (count == 0)
        stored.fail();
    return count;
}

void CComplexKey::LoadSubkey(ByteReader& stored)
{
    subkeys_.push_back(LoadStoredKey(block_, stored, NestingLevel(code())));
}

void CComplexKey::CombineSubkeys()
{
    SecretBytes combined(block_.key_length());
    for (const KeyPtr& key : subkeys_)
        std::ranges::transform(combined, key->KeyBytes(), combined.begin(), std::bit_xor<std::uint8_t>());
    key_bytes_ = std::move(combined);
}

CCompositeKey::CCompositeKey(CKeyBlock& block, std::uint8_t rights)
    : CComplexKey(block, KeyCode::Composite, rights)
{}

CCompositeKey::CCompositeKey(CKeyBlock& block, ByteReader& stored)
    : CComplexKey(block, KeyCode::Composite, stored)
{
    // Anybody can copy a verifier out of a file. Two equal parts would cancel, and the owner's password would
    // open a forger's file under a key of zeros.
    std::set<std::string_view> verifiers;
    for (std::size_t left = ReadCount(stored); left > 0; --left) {
        LoadSubkey(stored);
        if (!verifiers.insert(AsChars(static_cast<const CSimpleKey&>(*subkeys_.back()).verifier())).second)
            stored.fail();
    }
}

void CCompositeKey::ComputeKey()
{
    if (IsDefined())
        CombineSubkeys();
}

MatchResult CCompositeKey::Match(KeyCode offered, const Offer& offer)
{
    RequireLoaded(offered);
    if (IsDefined())
        return 0;
    for (const KeyPtr& key : subkeys_) {
        if (key->code() == offered && !key->IsDefined() && offer(*key) == 0) {
            ComputeKey();
            return GetMissingKinds();
        }
    }
    return kNoMatch | GetMissingKinds();
}

void CCompositeKey::StoreBody(ByteWriter& out) const
{
    out.u8(static_cast<std::uint8_t>(subkeys_.size()));
    for (const KeyPtr& key : subkeys_)
        key->Store(out);
}

CGroupKey::CGroupKey(CKeyBlock& block)
    : CComplexKey(block, KeyCode::Group, std::uint8_t{0}), cipher_(CreateGroupCipher(block.parameters()))
{}

CGroupKey::CGroupKey(CKeyBlock& block, ByteReader& stored)
    : CComplexKey(block, KeyCode::Group, stored), cipher_(CreateGroupCipher(block.parameters()))
{
    for (std::size_t left = ReadCount(stored); left > 0; --left) {
        LoadSubkey(stored);
        sealed_keys_.push_back(ToBytes(stored.bytes(SealedLength())));
    }
}

std::size_t CGroupKey::SealedLength() const
{
    const std::size_t block_size = cipher_->As<ICipherParameters>().GetBlockSize();
    return (block_.key_length() + block_size - 1) / block_size * block_size;
}

void CGroupKey::AddSubkey(KeyPtr key)
{
    if (loaded())
        throw app_error("CGroupKey : Can't update loaded key.");
    const std::uint8_t rights = key->rights();
    CComplexKey::AddSubkey(std::move(key));
    AddRights(rights);
}

void CGroupKey::Merge(CGroupKey& other)
{
    if (loaded() || other.loaded())
        throw app_error("CGroupKey : Can't update loaded key.");
    for (KeyPtr& key : std::exchange(other.subkeys_, {}))
        AddSubkey(std::move(key));
}

bool CGroupKey::IsDefined() const
{
    return std::ranges::any_of(subkeys_, &CKey::IsDefined);
}

void CGroupKey::ComputeKey()
{
    if (GetMissingKinds() != 0)
        throw app_error("CGroupKey : Some subkeys was not defined.");
    CombineSubkeys();
}

MatchResult CGroupKey::Match(KeyCode offered, const Offer& offer)
{
    RequireLoaded(offered);
    std::uint8_t missing = 0;
    bool progress = false;
    for (std::size_t i = 0; i < subkeys_.size(); ++i) {
        CKey& key = *subkeys_[i];
        if (key.IsDefined())
            continue;
        if (key.code() == offered || key.code() == KeyCode::Composite) {
            const MatchResult result = offer(key);
            if (result == 0) {
                Unlock(i);
                return 0;
            }
            progress = progress || !(result & kNoMatch);
        }
        missing |= key.GetMissingKinds();
    }
    return progress ? missing : kNoMatch | missing;
}

void CGroupKey::Unlock(std::size_t alternative)
{
    SecretBytes base_key = ToSecretBytes(sealed_keys_[alternative]);
    Transform(*cipher_, CipherDirection::Decrypt, subkeys_[alternative]->KeyBytes(), base_key);
    base_key.resize(block_.key_length());
    key_bytes_ = std::move(base_key);

    rights_ = 0;
    for (const KeyPtr& key : subkeys_) {
        if (key->IsDefined())
            AddRights(key->rights());
    }
}

void CGroupKey::StoreBody(ByteWriter& out) const
{
    out.u8(static_cast<std::uint8_t>(subkeys_.size()));
    for (const KeyPtr& key : subkeys_) {
        key->Store(out);
        SecretBytes sealed = KeyBytes();
        sealed.resize(SealedLength());
        block_.FillRandom(MutableBytes(sealed).subspan(block_.key_length()));
        Transform(*cipher_, CipherDirection::Encrypt, key->KeyBytes(), sealed);
        out.bytes(sealed);
    }
}

} // namespace velkarn::passwords
