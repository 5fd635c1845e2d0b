#include "base/byte_io.h"
#include "engines/engines.h"
#include "keys/key_file.h"
#include "keys/key_manager_access.h"
#include "keys/storage_key.h"
#include "recovery/scan/key_acquisition.h"
#include "suite/velkarn_error.h"
#include "support/core/files.h"
#include "support/keys/scripted_key_prompts.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/legacy/legacy_file.h"
#include "support/legacy/stored_file.h"
#include "support/prompts/scripted_prompts.h"

#include <gtest/gtest.h>

namespace velkarn::recovery {
namespace {

using Texts = std::vector<xstring>;

xstring Text(const char* key)
{
    return velkarn_error(key).message();
}

struct Keys : testing::Test {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    test::ScriptedKeyPrompts user;
    ContainerParameters parameters{.storage_class = class_id::kFormat7Handler,
                                   .algorithms = test::LegacyFile().algorithms,
                                   .key_check_rounds = 3};
    const xstring key_path = xstring::from_native(dir / "key.kf");

    Keys() { RegisterEngines(); }

    Bytes PasswordKey(std::u16string_view password) const
    {
        return ToBytes(
            CreateHashFunction(parameters.algorithms.hash)->As<IPasswordHash>().PasswordToKey(password));
    }

    Bytes CheckValue(ByteView key) const
    {
        return test::KeyCheckValue(parameters.storage_class, parameters.algorithms.hash.class_id, key, 3);
    }

    void Protect(const Guid& kind, ByteView checked_key)
    {
        parameters.key_kind = kind;
        parameters.key_check = CheckValue(checked_key);
    }

    KeyFile NewKeyFile() const
    {
        CreateKeyFile(key_path);
        return LoadKeyFile(key_path).value();
    }

    /// The copy of `key` that a YubiKey with this secret unlocks.
    Bytes YubikeyEntry(ByteView key, const std::string& secret) const
    {
        const Bytes challenge(kYubikeyChallengeSize, 1);
        const SecretBytes response =
            CreateHmac(class_id::kSha1, AsBytes(secret))->As<IHmac>().Compute(challenge);
        const Bytes copy = test::EncryptBlocks(parameters.algorithms.cipher, response, key);
        return ToBytes(ByteWriter().u32(0).bytes(challenge).bytes(copy).view());
    }

    /// Empty when the user has to try again.
    Bytes Acquire() const { return ToBytes(AcquireKey(parameters, u"file").value_or(SecretBytes())); }
};

TEST_F(Keys, APasswordIsProvedByEitherFormatsCheck)
{
    for (const Guid& format : {class_id::kFormat6Handler, class_id::kFormat7Handler}) {
        parameters.storage_class = format;
        Protect(IDENT_PASSWORD, PasswordKey(u"Two Words"));
        prompts.messages.clear();
        user.AddPassword(u"two words");
        user.AddCancel();
        user.AddPassword(u" Two   Words ");
        EXPECT_EQ(Acquire(), Bytes());
        EXPECT_EQ(Acquire(), Bytes());
        EXPECT_EQ(Acquire(), PasswordKey(u"Two Words"));
        EXPECT_EQ(prompts.messages, Texts{Text("ERR.WRONG_PASSWORD_KEY")});

        Protect(IDENT_LOWERCASE_PASSWORD, PasswordKey(u"äb"));
        user.AddPassword(u"ÄB");
        EXPECT_EQ(Acquire(), PasswordKey(u"äb"));
    }
}

TEST_F(Keys, WithoutAHeaderAnyKindOfKeyIsAccepted)
{
    parameters.key_check_rounds = 0;
    user.AddPassword(u"anything");
    EXPECT_EQ(Acquire(), PasswordKey(u"anything"));
    const KeyFile file = NewKeyFile();
    user.AddKeyFile(key_path);
    EXPECT_EQ(Acquire(), ToBytes(file.material));
}

TEST_F(Keys, AKeyFileServesAloneOrUnderAPassword)
{
    const KeyFile file = NewKeyFile();
    Protect(file.identifier, file.material);
    user.AddKeyFile(key_path);
    EXPECT_EQ(Acquire(), ToBytes(file.material));

    Protect(IDENT_PROTECTED_KEY, PasswordKey(u"secret"));
    parameters.key_block = ToBytes(file.identifier.bytes);
    user.AddKeyFile(key_path);
    user.AddPassword(u"secret");
    EXPECT_EQ(Acquire(), test::EncryptBlocks(parameters.algorithms.cipher, PasswordKey(u"secret"),
                                             file.material, file.identifier.bytes));
}

TEST_F(Keys, AnyFileCanBeTheKey)
{
    test::WriteFile(dir / "key.kf", "a photograph");
    user.answers.assign(2, KeyChoice{.source = KeySource::AnyFile, .file = key_path});
    const Bytes key = ToBytes(CreateKeyManager()->AnswerFileKeyRequest());
    Protect(IDENT_FILE_BASED_KEY, key);
    EXPECT_EQ(Acquire(), key);
}

TEST_F(Keys, AYubikeyUnlocksItsCopyOfTheKey)
{
    test::StandInYubikey yubikey;
    yubikey.Plug(test::YubikeySecret());
    const Bytes key = ToBytes(AsBytes(test::Noise(32)));
    ByteWriter block;
    block.u16(2)
        .bytes(YubikeyEntry(key, test::YubikeySecret(2)))
        .bytes(YubikeyEntry(key, test::YubikeySecret()));
    Protect(IDENT_YUBIKEY, key);
    parameters.key_block = ToBytes(block.view());
    EXPECT_EQ(Acquire(), key);

    parameters.key_block.pop_back();
    EXPECT_EQ(Acquire(), Bytes());
    EXPECT_EQ(prompts.messages, Texts{Text("VR.ERR_CONT_INVALID_CONTAINER")});
}

TEST_F(Keys, AfterAWrongYubikeyItsPasswordIsStillRight)
{
    const Bytes key = ToBytes(AsBytes(test::Noise(32)));
    ByteWriter guarded;
    guarded.bytes(CheckValue(key)).bytes(YubikeyEntry(key, test::YubikeySecret()));
    const std::size_t padding = 16 - guarded.size() % 16;
    guarded.bytes(Bytes(padding, padding));
    const Bytes encrypted =
        test::EncryptBlocks(parameters.algorithms.cipher, PasswordKey(u"secret"), guarded.view());
    Protect(IDENT_YUBIKEY_PASSWORD, PasswordKey(u"secret"));
    parameters.key_block = ToBytes(ByteWriter().u16(1).bytes(encrypted).view());

    test::StandInYubikey yubikey;
    for (const char16_t* password : {u"wrong", u"secret", u"secret"})
        user.AddPassword(password);
    yubikey.Plug(test::YubikeySecret(2));
    EXPECT_EQ(Acquire(), Bytes());
    EXPECT_EQ(yubikey.challenges(), 0);
    EXPECT_EQ(Acquire(), Bytes());
    yubikey.Plug(test::YubikeySecret());
    EXPECT_EQ(Acquire(), key);
    EXPECT_EQ(prompts.messages, Texts(2, Text("ERR.WRONG_PASSWORD_KEY")));
}

TEST_F(Keys, SomeKindsAreRefusedBeforeAnyQuestion)
{
    for (const Guid& kind : {IDENT_BINARY_KEY, IDENT_PROTECTED_KEY, IDENT_YUBIKEY}) {
        parameters.key_kind = kind;
        EXPECT_EQ(Acquire(), Bytes());
    }
    const xstring invalid = Text("VR.ERR_CONT_INVALID_CONTAINER");
    EXPECT_EQ(prompts.messages, (Texts{Text("ERR.RAW_BINARY_KEYS_UNSUPPORTED"), invalid, invalid}));
    EXPECT_TRUE(user.questions.empty());
}

TEST_F(Keys, AFormat8KeyBlockMustBeTheOneThatTheKeySigned)
{
    const auto& [cipher, compressor, hash] = parameters.algorithms;
    for (int i = 0; i < 3; ++i)
        user.AddPassword(u"secret");
    const KeyBlockRecord made = CreateStorageKey({}, MakeKeyParameters(hash, cipher), u"file");
    parameters.storage_class = class_id::kFormat8Handler;
    parameters.storage_key_block = made.stored_block;
    parameters.storage_key_block_tag =
        format8::ComputeKeyBlockTag(hash.class_id, made.key, made.stored_block);
    EXPECT_EQ(Acquire(), ToBytes(made.key));

    constexpr std::size_t kRightsOffset = 9;
    parameters.storage_key_block[kRightsOffset] ^= key_rights::kModify;
    EXPECT_THROW(Acquire(), velkarn_error);
    EXPECT_TRUE(user.answers.empty());
}

} // namespace
} // namespace velkarn::recovery
