#include "components/random.h"
#include "crypto_fixture.h"

#include <set>

namespace velkarn {
namespace {

using Hashes = CryptoTest;

TEST_F(Hashes, MatchThePublishedDigestsAndHmacs)
{
    // FIPS 180 for "abc"; case 2 and the long-key case of RFC 2202 and RFC 4231.
    const struct {
        Guid id;
        std::size_t long_key;
        const char *digest, *short_key_hmac, *long_key_hmac;
    } cases[] = {
        {class_id::kSha1, 80, "a9993e364706816aba3e25717850c26c9cd0d89d",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79", "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {class_id::kSha256, 131, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {class_id::kSha512, 131,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
         "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737",
         "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
         "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
    };
    for (const auto& vector : cases) {
        const auto component = CreateHashFunction({vector.id});
        auto& hash = component->As<IHashFunction>();
        for (int round = 0; round < 2; ++round) {
            hash.Init();
            hash.Update(AsBytes("a"));
            hash.Update(AsBytes("bc"));
            EXPECT_EQ(ToBytes(hash.Final()), Hex(vector.digest));
        }

        const auto hmac = CreateHmac(vector.id, AsBytes("Jefe"));
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(ToBytes(hmac->As<IHmac>().Compute(AsBytes("what do ya want for nothing?"))),
                      Hex(vector.short_key_hmac));
        // A fork goes on from the common beginning, with the key, and leaves its origin as it was.
        for (IHashFunction* origin : {&hash, &hmac->As<IHashFunction>()}) {
            const bool keyed = origin != &hash;
            origin->Init();
            origin->Update(AsBytes(keyed ? "what do ya " : "a"));
            const std::unique_ptr<IHashFunction> fork = origin->Fork();
            fork->Update(AsBytes(keyed ? "want for nothing?" : "bc"));
            origin->Update(AsBytes(keyed ? "want for nothing?" : "bc"));
            const Bytes expected = Hex(keyed ? vector.short_key_hmac : vector.digest);
            EXPECT_EQ(ToBytes(fork->Final()), expected);
            EXPECT_EQ(ToBytes(origin->Final()), expected);
        }
        hmac->As<IHmacParameters>().SetKey(Bytes(vector.long_key, 0xAA));
        EXPECT_EQ(ToBytes(hmac->As<IHmac>().Compute(
                      AsBytes("Test Using Larger Than Block-Size Key - Hash Key First"))),
                  Hex(vector.long_key_hmac));
    }
}

TEST_F(Hashes, StretchPasswords)
{
    const auto stretch = [](const HashSettings& settings, std::u16string_view password, ByteView salt) {
        return ToBytes(CreateHashFunction(settings)->As<IPasswordHash>().PasswordToKey(password, salt));
    };
    // From: printf 'p\0a\0s\0s\0\xe4\0' | argon2 saltsalt -id -t PASSES -m 16 -p 4 -l SIZE
    const HashSettings quick{.class_id = class_id::kSha256, .passes = 1};
    EXPECT_EQ(stretch(quick, u"passä", AsBytes("saltsalt")),
              Hex("84ded5fb0d51de66028bb1262de4d94aa121e9b771bedddd6b7adb6bb9773c1c"));
    EXPECT_EQ(stretch({class_id::kDefaultHash}, u"passä", AsBytes("saltsalt")),
              Hex("866febe0345bad700aeff6b62d62f32c651d2c9e8cb92c361c554259260335be"
                  "87297c156f008de63c90ec8902084edf84bb5136fc1be456df507d7348a32bda"));
    EXPECT_EQ(stretch(quick, u"x", {}), stretch(quick, u"x", Bytes(8)));

    // The salt "a" and the code unit 0x6362 make "abc".
    EXPECT_EQ(stretch({.class_id = class_id::kSha1, .scheme = hash_scheme::kPlain}, u"\u6362", AsBytes("a")),
              Hex("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

TEST_F(Hashes, ResolveDefaultsAndRefuseTheImpossible)
{
    const Guid id = class_id::kSha512;
    EXPECT_EQ(GetHashSettings(*CreateHashFunction({id})), (HashSettings{id, 64, 3, hash_scheme::kArgon2id}));
    for (const HashSettings& settings : {HashSettings{id, 32}, {id, 0, 17}, {id, 0, 0, 3}})
        EXPECT_THROW(CreateHashFunction(settings), app_error);
    EXPECT_THROW(CreateHmac(class_id::kAes, {}), app_error);
}

TEST_F(CryptoTest, RandomGeneratorsNeverRepeatEachOther)
{
    std::set<Bytes> blocks;
    std::set<std::uint64_t> numbers;
    for (int i = 0; i < 50; ++i) {
        const auto component = CreateComponent(i % 2 ? class_id::kTrueRandom : class_id::kPseudoRandom);
        Bytes bytes(1000);
        component->As<IRandomGenerator>().Fill(bytes);
        blocks.emplace(bytes.end() - 16, bytes.end());
        numbers.insert(component->As<IRandomGenerator>().Next64() >> 16);
    }
    EXPECT_EQ(blocks.size(), 50u);
    EXPECT_EQ(numbers.size(), 50u);
}

TEST_F(CryptoTest, LoaderFindsClassesByIdentifierKindAndName)
{
    EXPECT_EQ(GetComponentList(ComponentKind::Cipher),
              (std::vector{class_id::kAes, class_id::kTwofish, class_id::kSerpent}));
    EXPECT_EQ(CreateComponent(ComponentKind::Cipher, u"twoFISH")->GetClassId(), class_id::kTwofish);
    EXPECT_FALSE(CreateComponent(ComponentKind::Cipher, u"SHA-1"));
    EXPECT_FALSE(CreateComponent(Guid()));
    EXPECT_FALSE(CreateCompressor({class_id::kAes}));
    EXPECT_THROW(CreateComponent(class_id::kAes)->As<IHashFunction>(), app_error);
}

} // namespace
} // namespace velkarn
