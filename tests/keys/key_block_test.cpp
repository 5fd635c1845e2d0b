#include "keys/complex_keys.h"
#include "keys/key_block.h"
#include "keys_test.h"

namespace test {
namespace {

using namespace velkarn::passwords;

const SecretBytes kMaterial(kBinaryKeySize, 'k');

class KeyBlockTest : public KeysTest {
protected:
    KeyPtr Password(const xstring& text, std::uint8_t rights = key_rights::kAll)
    {
        return std::make_unique<CPassword>(block_, text, rights);
    }

    KeyPtr Binary() { return std::make_unique<CBinaryKey>(block_, kMaterial); }

    KeyPtr Group(std::initializer_list<const char*> texts)
    {
        auto group = std::make_unique<CGroupKey>(block_);
        for (const char* text : texts)
            group->AddSubkey(Password(text));
        return group;
    }

    CKey& Reload()
    {
        loaded_.LoadKey(block_.StoreKey());
        return loaded_.root();
    }

    CKeyBlock block_{kParameters};
    CKeyBlock loaded_{kParameters};
};

// The values come from Python's hashlib and the argon2 program. Files depend on them.
TEST_F(KeyBlockTest, DerivationAndStoredFormAreFixed)
{
    const struct {
        std::uint32_t scheme;
        bool password;
        const char* key;
        const char* stored_key;
    } cases[] = {
        {hash_scheme::kPlain, true, "1d1d719c414000688adb76d7fb7541665ac30de4c87025bf0950abb784e17951",
         "01077cb366707d3edb382bdc5f2aee907a8131ace39e6308db4d09220fee4ee1564f"},
        {hash_scheme::kArgon2id, true, "e3f935c8a6656ca9a59c64c3c0c1b65fe8c7adf1b0b46cfd77877bde18572355",
         "0107b7d8efbc511740a9164bf81c278a6c8b0803ad152ec07fa8bdef985eeeb24ae3"},
        {hash_scheme::kArgon2id, false, "58d5d87bb3cfa254471c3173a80c64900396cf986fbf535a9460b74d00876434",
         "05070313bbfdf68be15c1dff811074ec9489254a327d2d616769f14015c6956dc374"},
    };
    for (const auto& row : cases) {
        KeyParameters parameters = kParameters;
        parameters.hash_scheme = row.scheme;
        CKeyBlock block(parameters);
        block.AdoptChallenge({'s', 'a', 'l', 't', 's', 'a', 'l', 't'});
        if (row.password)
            block.AddKey(std::make_unique<CPassword>(block, u" pässword \t two "));
        else
            block.AddKey(std::make_unique<CBinaryKey>(block, kMaterial));
        EXPECT_EQ(block.root().KeyBytes(), Hex(row.key));
        EXPECT_EQ(ToSecretBytes(block.StoreKey()), Hex(xstring("73616c7473616c74") + row.stored_key));
    }
    EXPECT_NE(block_.random_bytes(), loaded_.random_bytes());
}

TEST_F(KeyBlockTest, CompositeNeedsAllItsParts)
{
    block_.AddKey(MakeCompositeKey(block_, Password("one"), Binary()));
    CKey& key = Reload();
    EXPECT_EQ(key.GetKindBits(), 0x13);
    EXPECT_EQ(key.MatchPassword("two"), 0x83);
    EXPECT_EQ(key.MatchPassword("one"), 0x02);
    EXPECT_THROW(key.KeyBytes(), app_error);
    EXPECT_EQ(key.MatchBinaryKey(SecretBytes(kBinaryKeySize, 'x')), 0x82);
    EXPECT_EQ(key.MatchBinaryKey(kMaterial), 0);

    SecretBytes expected = Password("one")->KeyBytes();
    std::ranges::transform(expected, Binary()->KeyBytes(), expected.begin(), std::bit_xor());
    EXPECT_EQ(key.KeyBytes(), expected);
}

TEST_F(KeyBlockTest, AnyAlternativeOpensAGroupWithItsOwnRights)
{
    block_.AddKey(Password("creator", key_rights::kCreate));
    block_.AddKey(Password("owner"));
    block_.AddKey(MakeCompositeKey(block_, Password("half"), Binary()));

    EXPECT_EQ(Reload().MatchPassword("stranger"), 0x83);
    for (const auto& [password, rights] : {std::pair{"creator", 1}, {"owner", 7}}) {
        EXPECT_EQ(Reload().MatchPassword(password), 0);
        EXPECT_EQ(loaded_.root().KeyBytes(), block_.root().KeyBytes());
        EXPECT_EQ(loaded_.GetRights(), rights);
    }
    EXPECT_EQ(Reload().MatchPassword("half"), 0x03);
    EXPECT_FALSE(loaded_.root().IsDefined());
    EXPECT_EQ(loaded_.root().MatchBinaryKey(kMaterial), 0);
    EXPECT_EQ(loaded_.root().KeyBytes(), block_.root().KeyBytes());
}

TEST_F(KeyBlockTest, DecryptIsGrantedWhenNoKeyHasIt)
{
    block_.AddKey(Password("a", key_rights::kCreate));
    Reload().MatchPassword("a");
    EXPECT_EQ(loaded_.GetRights(), 5);
    block_.AddKey(Password("b", key_rights::kModify));
    EXPECT_EQ(block_.GetRights(), 3);
    Reload().MatchPassword("b");
    EXPECT_EQ(loaded_.GetRights(), 6);
}

TEST_F(KeyBlockTest, GroupPadsAKeyThatIsNoWholeNumberOfCipherBlocks)
{
    KeyParameters parameters = kParameters;
    parameters.hash_class = class_id::kSha1;
    parameters.hash_size = 20;
    CKeyBlock block(parameters), loaded(parameters);
    block.AddKey(std::make_unique<CPassword>(block, "a"));
    block.AddKey(std::make_unique<CPassword>(block, "b"));
    EXPECT_EQ(block.StoreKey().size(), 8 + 3 + 2 * (2 + 20 + 32));
    loaded.LoadKey(block.StoreKey());
    EXPECT_EQ(loaded.root().MatchPassword("b"), 0);
    EXPECT_EQ(loaded.root().KeyBytes(), block.root().KeyBytes());
}

TEST_F(KeyBlockTest, EqualKeysNeverCancelOut)
{
    block_.AddKey(Password("same", key_rights::kCreate));
    block_.AddKey(Password(" same ", key_rights::kModify));
    EXPECT_EQ(block_.root().rights(), 3);
    block_.AddKey(MakeCompositeKey(block_, Password("same"), Password("same")));
    EXPECT_EQ(block_.root().KeyBytes(), Password("same")->KeyBytes());

    block_.AddKey(Password("other"));
    block_.AddKey(Group({"other", "same"}));
    EXPECT_EQ(dynamic_cast<CGroupKey&>(block_.root()).subkeys().size(), 2);
    EXPECT_NO_THROW(block_.StoreKey());

    block_.AddKey(MakeCompositeKey(block_, Password("same"), Password("other")));
    EXPECT_THAT(ErrorOf([&] { block_.StoreKey(); }).native(), testing::HasSubstr("cancel each other out"));
}

TEST_F(KeyBlockTest, MergedGroupsPassTheForgeryTest)
{
    block_.AddKey(Password("a"));
    block_.AddKey(Group({"b", "c"}));
    block_.AddKey(Group({"d", "e"}));
    CKey& key = Reload();
    for (const char* password : {"a", "b", "c", "d", "e"})
        EXPECT_EQ(key.MatchPassword(password), 0);
    const SecretBytes unlocked = key.KeyBytes();
    key.ComputeKey();
    EXPECT_EQ(key.KeyBytes(), unlocked);
}

TEST_F(KeyBlockTest, MisuseIsRefused)
{
    EXPECT_EQ(ErrorOf([&] { Password(" \t "); }), "CPassword : Password is empty.");
    EXPECT_EQ(ErrorOf([&] { Password("a")->MatchPassword("a"); }),
              "CKey : Can't match fully defined (not loaded) password.");
    EXPECT_EQ(ErrorOf([&] { CGroupKey(block_).AddSubkey(Group({"a"})); }),
              "AddSubkey : Subkey level must be less than complex key level.");

    for (int i = 0; i < 255; ++i)
        block_.AddKey(Password(Format("%i", i)));
    EXPECT_EQ(Reload().MatchPassword("254"), 0);
    EXPECT_EQ(ErrorOf([&] { loaded_.StoreKey(); }), "CKey : Can't store loaded key.");
    EXPECT_EQ(ErrorOf([&] { block_.AddKey(Group({"one too many"})); }), "AddSubkey : Too many subkeys.");
}

TEST_F(KeyBlockTest, ACompositeForgedFromOneKeyTwiceIsRefused)
{
    block_.AddKey(Password("a"));
    const Bytes honest = block_.StoreKey();
    const ByteView key = ByteView(honest).subspan(sizeof(CKeyBlock::Salt));
    ByteWriter forged;
    forged.bytes(block_.random_bytes()).u8(static_cast<std::uint8_t>(KeyCode::Composite));
    forged.u8(key_rights::kAll).u8(2).bytes(key).bytes(key);
    EXPECT_EQ(ErrorOf([&] { loaded_.LoadKey(forged.view()); }), LookupMessage("KM.ERR_BAD_KEY_BLOCK"));
}

TEST_F(KeyBlockTest, DamagedStoredBlocksAreRefused)
{
    block_.AddKey(MakeCompositeKey(block_, Password("a"), Binary()));
    block_.AddKey(Password("b"));
    const Bytes whole = block_.StoreKey();

    std::vector<Bytes> damaged;
    for (std::size_t size = 0; size < whole.size(); ++size)
        damaged.push_back(ToBytes(ByteView(whole).first(size)));
    // The group's kind and count, its first alternative's kind and count, and that composite's first kind.
    for (const auto& [offset, value] :
         {std::pair{8, 2}, {10, 0}, {10, 255}, {11, 188}, {11, 0}, {13, 0}, {13, 200}, {14, 111}, {14, 9}})
        damaged.emplace_back(whole)[offset] = static_cast<std::uint8_t>(value);

    for (const Bytes& stored : damaged) {
        EXPECT_EQ(ErrorOf([&] { loaded_.LoadKey(stored); }), LookupMessage("KM.ERR_BAD_KEY_BLOCK"));
        EXPECT_FALSE(loaded_.has_root());
    }
}

} // namespace
} // namespace test
