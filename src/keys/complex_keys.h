#pragma once

#include "components/component.h"
#include "keys/key.h"

#include <vector>

namespace velkarn::passwords {

/// A key made of others. Built from material, its bytes are the XOR of theirs.
class CComplexKey : public CKey {
public:
    static constexpr std::size_t kMaxSubkeys = 255;

    const std::vector<KeyPtr>& subkeys() const { return subkeys_; }

    /// A composite takes simple keys; a group also takes composites. A key whose bytes are already present
    /// would cancel its twin, so it only adds its rights to that one.
    virtual void AddSubkey(KeyPtr key);

    std::uint8_t GetMissingKinds() const override;
    std::uint8_t GetKindBits() const override;

    MatchResult MatchPassword(const xstring& text) override;
    MatchResult MatchBinaryKey(ByteView material) override;
    MatchResult MatchYubikey(const YubikeyResponder& responder) override;

protected:
    using CKey::CKey;

    /// Offers the material in hand to one key.
    using Offer = std::function<MatchResult(CKey&)>;
    virtual MatchResult Match(KeyCode offered, const Offer& offer) = 0;

    /// Reads the count, which is never 0.
    static std::size_t ReadCount(ByteReader& stored);
    void LoadSubkey(ByteReader& stored);
    void CombineSubkeys();

    std::vector<KeyPtr> subkeys_;
};

/// Needs all of its subkeys.
class CCompositeKey final : public CComplexKey {
public:
    explicit CCompositeKey(CKeyBlock& block, std::uint8_t rights = key_rights::kAll);
    CCompositeKey(CKeyBlock& block, ByteReader& stored);

    void ComputeKey() override;

private:
    MatchResult Match(KeyCode offered, const Offer& offer) override;
    void StoreBody(ByteWriter& out) const override;
};

/// Accepts any one of its alternatives: the stored form holds the base key encrypted under each.
class CGroupKey final : public CComplexKey {
public:
    explicit CGroupKey(CKeyBlock& block);
    CGroupKey(CKeyBlock& block, ByteReader& stored);

    void AddSubkey(KeyPtr key) override;
    /// Takes over the other group's alternatives, in their order.
    void Merge(CGroupKey& other);

    bool IsDefined() const override;
    /// Needs every alternative. On a loaded group it tells what the base key ought to be.
    void ComputeKey() override;

private:
    MatchResult Match(KeyCode offered, const Offer& offer) override;
    void StoreBody(ByteWriter& out) const override;
    void Unlock(std::size_t alternative);
    std::size_t SealedLength() const;

    ComponentPtr cipher_;
    std::vector<Bytes> sealed_keys_; ///< Of a loaded group: one for each alternative.
};

/// Reads a kind byte and the key that follows it. A key at or above `outer_level` is damage.
KeyPtr LoadStoredKey(CKeyBlock& block, ByteReader& stored, int outer_level);

/// A composite of two simple keys.
KeyPtr MakeCompositeKey(CKeyBlock& block, KeyPtr first, KeyPtr second);

} // namespace velkarn::passwords
