#include "crypto_fixture.h"

namespace velkarn {
namespace {

using Ciphers = CryptoTest;
using enum ChainingMode;
using enum CipherDirection;

ComponentPtr Keyed(const Guid& id, ChainingMode mode, ByteView key, ByteView iv = {})
{
    auto cipher = CreateCipher({.class_id = id, .key_size = std::uint32_t(key.size()), .mode = mode});
    cipher->As<ICipherParameters>().SetKey(key);
    cipher->As<ICipherParameters>().SetIV(iv);
    return cipher;
}

TEST_F(Ciphers, MatchThePublishedVectors)
{
    // NIST SP 800-38A, appendix F; the Twofish paper; NESSIE's set 1 for Serpent.
    const char* key = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
    const char* iv = "000102030405060708090a0b0c0d0e0f";
    const char* text = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
    const std::string zero(32, '0'), top = "8" + zero.substr(1);
    const struct {
        Guid id;
        ChainingMode mode;
        std::string key, iv, plain, encrypted;
    } cases[] = {
        {class_id::kAes, Ecb, key, "", text,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"},
        {class_id::kAes, Cbc, key, iv, text,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
        {class_id::kAes, Cfb, key, iv, text,
         "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"},
        {class_id::kAes, Ofb, key, iv, text,
         "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d"},
        {class_id::kAes, Ctr, key, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", text,
         "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"},
        {class_id::kAes, Ecb, "2b7e151628aed2a6abf7158809cf4f3c", "", text,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
        {class_id::kAes, Ecb, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", "", text,
         "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"},
        {class_id::kTwofish, Ecb, zero, "", zero, "9f589f5cf6122c32b6bfec2f2ae8c35a"},
        {class_id::kTwofish, Ecb, zero + zero, "", zero, "57ff739d4dc92c1bd7fc01700cc8216f"},
        {class_id::kSerpent, Ecb, top, "", zero, "264e5481eff42a4606abda06c0bfda3d"},
        {class_id::kSerpent, Ecb, top + zero, "", zero, "a223aa1288463c0e2be38ebd825616c0"},
    };
    for (const auto& vector : cases) {
        SCOPED_TRACE(vector.encrypted);
        const auto component = Keyed(vector.id, vector.mode, Hex(vector.key), Hex(vector.iv));
        auto& cipher = component->As<IBlockCipher>();
        Bytes data = Hex(vector.plain);
        cipher.Init();
        cipher.Encrypt(MutableBytes(data).first(16));
        cipher.Encrypt(MutableBytes(data).subspan(16));
        EXPECT_EQ(data, Hex(vector.encrypted));
        cipher.Init();
        cipher.Decrypt(data);
        EXPECT_EQ(data, Hex(vector.plain));
    }
}

TEST_F(Ciphers, CutOrPadKeyAndIvAndTakeANewKey)
{
    const auto cipher = CreateCipher({.class_id = class_id::kAes, .mode = Cbc});
    const auto encrypt = [&](const Bytes& key, const Bytes& iv) {
        cipher->As<ICipherParameters>().SetKey(key);
        cipher->As<ICipherParameters>().SetIV(iv);
        return RunStream(cipher->As<ICipherStream>(), Encrypt, "text");
    };
    const std::string full = encrypt(Bytes(32, 7), Bytes(16, 9));
    EXPECT_EQ(encrypt(Bytes(64, 7), Bytes(20, 9)), full);
    const std::string padded = encrypt({7}, {9});
    EXPECT_NE(padded, full);
    EXPECT_EQ(encrypt(Hex("07" + std::string(62, '0')), Hex("09" + std::string(30, '0'))), padded);
}

TEST_F(Ciphers, CountTheCounterWithAll128Bits)
{
    // The key stream is the counter's blocks encrypted; the counter carries out of its low 64 bits.
    const Bytes key(32, 1);
    const Bytes first = Hex("00000000000000fffffffffffffffffe");
    Bytes counters = Hex("00000000000000fffffffffffffffffe"
                         "00000000000000ffffffffffffffffff"
                         "00000000000001000000000000000000"
                         "00000000000001000000000000000001");
    const auto ecb = Keyed(class_id::kAes, Ecb, key);
    ecb->As<IBlockCipher>().Init();
    ecb->As<IBlockCipher>().Encrypt(counters);

    const auto ctr = Keyed(class_id::kAes, Ctr, key, first);
    Bytes stream(counters.size());
    ctr->As<IBlockCipher>().Init();
    ctr->As<IBlockCipher>().Encrypt(stream);
    EXPECT_EQ(stream, counters);
}

TEST_F(Ciphers, StreamAnyLengthInAnyPieces)
{
    for (const ChainingMode mode : {Ecb, Cbc, Cfb, Ofb, Ctr}) {
        const auto cipher = Keyed(class_id::kAes, mode, Bytes(32, 1), Bytes(16, 2));
        auto& stream = cipher->As<ICipherStream>();
        for (const std::size_t size : {0, 1, 15, 16, 17, 32, 300'001}) {
            const std::string plain = test::Noise(size);
            const std::string encrypted = RunStream(stream, Encrypt, plain);
            EXPECT_EQ(encrypted.size(), mode <= Cbc ? size / 16 * 16 + 16 : size);
            for (const std::size_t piece : {7, 16, 33, 1 << 20}) {
                EXPECT_TRUE(RunStream(stream, Encrypt, plain, piece) == encrypted) << size << " by " << piece;
                EXPECT_TRUE(RunStream(stream, Decrypt, encrypted, piece) == plain) << size << " by " << piece;
            }
        }
    }
}

TEST_F(Ciphers, StreamSurvivesGarbageAndAThrowingSink)
{
    const auto cipher = Keyed(class_id::kAes, Cbc, Bytes(32, 1));
    auto& stream = cipher->As<ICipherStream>();
    const std::string plain(40, 'x');
    const std::string encrypted = RunStream(stream, Encrypt, plain);
    EXPECT_THROW(RunStream(stream, Decrypt, encrypted.substr(0, 47)), app_error);
    EXPECT_THROW(RunStream(stream, Decrypt, encrypted.substr(0, 32)), app_error);
    EXPECT_EQ(RunStream(stream, Decrypt, ""), "");

    FunctionSink refusing([](ByteView) { throw user_abort(); });
    stream.Init(Decrypt, refusing);
    EXPECT_THROW(stream.Write(AsBytes(encrypted)), user_abort);
    EXPECT_EQ(RunStream(stream, Decrypt, encrypted), plain);
}

TEST_F(Ciphers, ResolveDefaultsAndRefuseTheImpossible)
{
    const Guid aes = class_id::kAes;
    EXPECT_EQ(GetCipherSettings(*CreateCipher({aes, 0, 0, 0, 0, Ofb})),
              (CipherSettings{aes, 32, 16, 14, 1, Ofb}));
    const CipherSettings impossible[] = {{aes, 20},         {class_id::kTwofish, 24},
                                         {aes, 0, 8},       {aes, 16, 16, 14},
                                         {aes, 0, 0, 0, 2}, {aes, 0, 0, 0, 0, ChainingMode(5)}};
    for (const auto& settings : impossible)
        EXPECT_THROW(CreateCipher(settings), app_error);
    EXPECT_THROW(CreateCipher({aes})->As<IBlockCipher>().Init(), app_error) << "there is no key";
}

} // namespace
} // namespace velkarn
