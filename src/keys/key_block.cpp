#include "keys/key_block.h"

#include "components/algorithms.h"
#include "components/random.h"
#include "keys/complex_keys.h"
#include "keys/random_bytes.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <future>
#include <numeric>
#include <thread>

namespace velkarn::passwords {
namespace {

// Every stored key block depends on this table.
constexpr auto kVerifierTable = [] {
    std::array<std::uint8_t, 256> table{};
    std::iota(table.begin(), table.end(), 0);
    return table;
}();

constexpr int kAboveAllLevels = 0x100;

[[noreturn]] void ThrowBadKeyBlock()
{
    throw velkarn_error("KM.ERR_BAD_KEY_BLOCK");
}

CGroupKey* AsGroup(const KeyPtr& key)
{
    return dynamic_cast<CGroupKey*>(key.get());
}

} // namespace

ComponentPtr CreateKeyBlockHash(const KeyParameters& parameters)
{
    ComponentPtr hash = CreateHashFunction({.class_id = parameters.hash_class,
                                            .size = parameters.hash_size,
                                            .passes = parameters.hash_passes,
                                            .scheme = parameters.hash_scheme});
    if (!hash)
        throw velkarn_error("ERR.HASH_FUNCTION_NOT_INSTALLED");
    if (hash->As<IHashFunction>().GetDigestSize() != parameters.hash_size)
        ThrowBadKeyBlock();
    return hash;
}

CKeyBlock::CKeyBlock(const KeyParameters& parameters) : parameters_(parameters)
{
    if (!CreateComponent(class_id::kTrueRandom))
        throw app_error("CKeyBlock : Unable to instantiate a true random numbers generator.");
    random_ = CreateRandomGenerator();
    FillRandom(random_bytes_);
    hash_ = CreateKeyBlockHash(parameters);
}

YubikeyChallenge CKeyBlock::Challenge() const
{
    YubikeyChallenge challenge{};
    std::ranges::copy(random_bytes_, challenge.begin());
    return challenge;
}

void CKeyBlock::AdoptChallenge(const YubikeyChallenge& challenge)
{
    SetRandomBytes(challenge);
}

void CKeyBlock::SetRandomBytes(ByteView bytes)
{
    std::copy_n(bytes.begin(), random_bytes_.size(), random_bytes_.begin());
    stretched_.clear();
}

CKey& CKeyBlock::root() const
{
    if (!root_)
        ThrowBaseKeyNotAvailable();
    return *root_;
}

void CKeyBlock::AddKey(KeyPtr key)
{
    if (!root_) {
        root_ = std::move(key);
    } else if (CGroupKey* group = AsGroup(root_)) {
        if (CGroupKey* other = AsGroup(key))
            group->Merge(*other);
        else
            group->AddSubkey(std::move(key));
    } else if (CGroupKey* new_root = AsGroup(key)) {
        new_root->AddSubkey(std::move(root_));
        root_ = std::move(key);
    } else if (root_->HasSameBytes(*key)) {
        root_->AddRights(key->rights());
    } else {
        auto both = std::make_unique<CGroupKey>(*this);
        both->AddSubkey(std::move(root_));
        both->AddSubkey(std::move(key));
        root_ = std::move(both);
    }
}

void CKeyBlock::LoadKey(ByteView stored)
{
    root_.reset();
    ByteReader reader(stored, ThrowBadKeyBlock);
    const Salt salt = reader.array<sizeof(Salt)>();
    if (salt != random_bytes_)
        SetRandomBytes(salt);
    root_ = LoadStoredKey(*this, reader, kAboveAllLevels);
}

Bytes CKeyBlock::StoreKey() const
{
    ByteWriter out;
    out.bytes(random_bytes_);
    root().Store(out);
    return ToBytes(out.view());
}

std::uint8_t CKeyBlock::GetRights() const
{
    const std::uint8_t rights = root().rights();
    // A file that no key may decrypt would be lost, so the right is withheld only when another key has it.
    if (const CGroupKey* group = AsGroup(root_)) {
        const auto may_decrypt = [](const KeyPtr& key) { return key->rights() & key_rights::kDecrypt; };
        if (!group->loaded() || std::ranges::any_of(group->subkeys(), may_decrypt))
            return rights;
    }
    return rights | key_rights::kDecrypt;
}

std::uint8_t CKeyBlock::Answer(KeyBlockRecord& record) const
{
    if (!root().loaded())
        record.stored_block = StoreKey();
    record.key = root().KeyBytes();
    record.rights = GetRights();
    record.kind = root().GetKindBits();
    return record.kind;
}

SecretBytes CKeyBlock::SaltedDigest(ByteView material)
{
    auto& hash = hash_->As<IHashFunction>();
    hash.Init();
    hash.Update(random_bytes_);
    hash.Update(material);
    return hash.Final();
}

const SecretBytes& CKeyBlock::StretchPassword(const xstring& password)
{
    auto found = stretched_.find(password);
    if (found == stretched_.end())
        found =
            stretched_.emplace(password, hash_->As<IPasswordHash>().PasswordToKey(password, random_bytes_))
                .first;
    return found->second;
}

std::size_t CKeyBlock::StretchSome(std::span<const xstring> passwords)
{
    // Each stretch has several lanes of its own, and 64 MiB.
    constexpr std::size_t kMostAtOnce = 4;
    const std::size_t at_once =
        std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, kMostAtOnce);
    passwords = passwords.first(std::min(at_once, passwords.size()));

    std::map<xstring, std::future<SecretBytes>> running;
    for (const xstring& password : passwords) {
        if (stretched_.contains(password) || running.contains(password))
            continue;
        const auto stretch = [this, &password] {
            return CreateKeyBlockHash(parameters_)
                ->As<IPasswordHash>()
                .PasswordToKey(password, random_bytes_);
        };
        try {
            running[password] = std::async(std::launch::async, stretch);
        } catch (const std::system_error&) {
            // With no thread to spare, the result is the same, only later.
            running.erase(password);
            stretched_.emplace(password, stretch());
        }
    }
    for (auto& [password, bytes] : running)
        stretched_.emplace(password, bytes.get());
    return passwords.size();
}

SecretBytes CKeyBlock::DeriveKeyVerifier(ByteView key_bytes)
{
    auto& hash = hash_->As<IHashFunction>();
    SecretBytes verifier = ToSecretBytes(key_bytes);
    for (std::size_t length = 1; length <= kVerifierTable.size(); ++length) {
        hash.Init();
        hash.Update(ByteView(kVerifierTable).first(length));
        hash.Update(verifier);
        hash.Final(verifier);
    }
    return verifier;
}

void CKeyBlock::FillRandom(MutableBytes bytes)
{
    random_->As<IRandomGenerator>().Fill(bytes);
}

} // namespace velkarn::passwords
