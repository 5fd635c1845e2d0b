#include "keys/key_callback.h"
#include "keys/md5_trailer.h"
#include "keys/yubikey/dump.h"
#include "keys/yubikey/hmac_calculator.h"
#include "keys/yubikey/personalization_log.h"
#include "keys/yubikey/protected_key.h"
#include "keys_test.h"
#include "support/keys/stand_in/state.h"

#include <numeric>

namespace test {
namespace {

using namespace velkarn::yubikey;
using YubikeyTest = KeysTest;

ChallengePair PairOf(const std::string& secret, int slot, bool second_pair)
{
    const YubikeyChallenge challenge = NewChallenge(slot, second_pair);
    return {challenge, HmacCalculator(AsBytes(secret)).Compute(challenge)};
}

TEST_F(YubikeyTest, DeviceAndSoftwareGiveHmacSha1)
{
    const std::string secret(20, '\x0b');
    YubikeyChallenge challenge;
    std::iota(challenge.begin(), challenge.end(), 0);
    const SecretBytes expected = Hex("6edabdd4cde1da672a1dda5eb404efd66f704804");
    EXPECT_EQ(HmacCalculator(AsBytes(secret)).Compute(challenge), expected);

    yubikey_.Plug(secret, 1, 42);
    EXPECT_EQ(YubikeyChallengeResponse(challenge, 1).bytes, expected);
    EXPECT_EQ(YubikeyChallengeResponse(challenge, 2).code, YubikeyCode::Timeout);
    EXPECT_EQ(YubikeyChallengeResponse(challenge, 3).code, YubikeyCode::InvalidArgument);

    YUBIKEY_STORAGE_RECORD record;
    ASSERT_EQ(record.ReadFromUsb(), YubikeyCode::Ok);
    EXPECT_EQ(record.serial, 42);
    EXPECT_EQ(record.first.challenge[0] & 3, 0);
    EXPECT_EQ(record.first.response, HmacCalculator(AsBytes(secret)).Compute(record.first.challenge));
    yubikey_.Fail(0);
    EXPECT_EQ(record.ReadFromUsb(), YubikeyCode::NotProgrammed);
}

TEST_F(YubikeyTest, LibraryErrorsBecomeTexts)
{
    const xstring library_error = LookupMessage("KM.YKERR_YUBIKEY_ERROR");
    const std::pair<int, xstring> cases[] = {
        {stand_in::kNoKey, LookupMessage("KM.YKERR_NO_DEVICE")},
        {stand_in::kMoreThanOne, LookupMessage("KM.YKERR_MORE_THAN_ONE")},
        {stand_in::kUsbError, library_error + "\nstand-in USB error"},
        {9, library_error + "\nstand-in error"}};
    for (const auto& [error, text] : cases) {
        yubikey_.Fail(error);
        EXPECT_EQ(YubikeyErrorText(YubikeyPresent()), text);
    }
}

TEST_F(YubikeyTest, LogLinesMustFitExactly)
{
    const xstring type = "Challenge-Response: HMAC-SHA1", digits = "00112233445566778899aabbccddeeffAABBCCDD";
    const std::pair<xstring, int> cases[] = {
        {"  " + type + ",\"1,2\", 2x,,," + digits + " ", 2},
        {type + ",,1,,," + digits + ",more", 1},
        {type + ",,3,,," + digits, 0},
        {type + ",,1,," + digits, 0},
        {type + ",,1,,," + digits.left(38), 0},
        {type + ",,1,,," + digits + "0", 0},
        {type + ",,1,,,x" + digits.left(39), 0},
        {xstring(type).make_lower() + ",,1,,," + digits, 0},
    };
    for (const auto& [line, slot] : cases) {
        const LOGRECORD record = ParseLogLine(line).value_or(LOGRECORD());
        EXPECT_EQ(record.slot, slot) << line;
        EXPECT_EQ(record.secret, slot ? Hex(digits) : SecretBytes()) << line;
    }
}

TEST_F(YubikeyTest, DumpServesItsTablesAndSecrets)
{
    const std::string secret = YubikeySecret();
    const ChallengePair full = PairOf(secret, 2, false), read_only = PairOf(secret, 2, true);
    ByteWriter table, stored_secret;
    table.u8(0).u8(9).u32(77).u16(1).utf16(u"T").u16(1).bytes(full.challenge).bytes(full.response);
    table.u16(1).bytes(read_only.challenge).bytes(read_only.response);
    stored_secret.u8(1).u8(0).u16(1).utf16(u"S").u16(3).utf16(u"log").bytes(AsBytes(secret));
    ByteWriter file;
    file.u32(0x113BF001)
        .u32(2)
        .u16(table.size())
        .bytes(table.view())
        .u16(stored_secret.size())
        .bytes(stored_secret.view());
    const SecretBytes bytes = AppendMd5(file);
    EXPECT_EQ(SerializeYubikeyDump(ParseYubikeyDump(bytes)), bytes);

    const yubikey_dump dump(NewFile("keys.yld", AsChars(bytes)));
    const auto records = dump.get_key_records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].Entry().serial, 77);
    EXPECT_EQ(records[0].Entry().response, read_only.response);
    EXPECT_EQ(records[1].name + records[1].source, "Slog");
    EXPECT_EQ(records[1].second.challenge[0] & 3, kChallengeSecondPair);
    EXPECT_EQ(records[1].second.response,
              HmacCalculator(AsBytes(secret)).Compute(records[1].second.challenge));
    EXPECT_EQ(dump.find_response(read_only.challenge), read_only.response);
    EXPECT_EQ(dump.find_response({}), std::nullopt);
    ASSERT_EQ(dump.get_secret_keys().size(), 1);
    EXPECT_EQ(dump.get_response(dump.get_secret_keys()[0], full.challenge), full.response);
    EXPECT_THROW(dump.get_response({}, full.challenge), app_error);
}

TEST_F(YubikeyTest, DamagedDumpsAreRefused)
{
    const SecretBytes block = AttributeBlock{.type = 2, .secret = Secret(YubikeySecret())}.Serialize();
    const SecretBytes whole = SerializeYubikeyDump({block});
    std::vector<SecretBytes> damaged = {SecretBytes(23),
                                        SerializeYubikeyDump({AttributeBlock().Serialize()})};
    for (std::size_t offset = 0; offset < whole.size(); ++offset)
        damaged.emplace_back(whole)[offset] ^= 1;
    // Under a correct digest: the magic number, the count, the block's length and its name's length.
    for (const auto& [offset, value] : {std::pair{0, 2}, {4, 0}, {7, 255}, {8, 200}, {12, 200}}) {
        SecretBytes contents = ToSecretBytes(*StripMd5(whole));
        contents[offset] = static_cast<std::uint8_t>(value);
        damaged.push_back(AppendMd5(ByteWriter().bytes(contents)));
    }
    for (const SecretBytes& file : damaged)
        EXPECT_EQ(ErrorOf([&] { ParseYubikeyDump(file); }), LookupMessage("KM.YKERR_NOT_DUMP"));

    EXPECT_EQ(ErrorOf([&] { LoadYubikeyDumpFile(NewFile("big.yld", std::string(kMaxDumpSize + 1, 'x'))); }),
              LookupMessage("KM.YKERR_DUMP_TOO_LARGE"));
}

/// An older storage whose key is the bytes 0 to 31.
class ProtectedKeyTest : public KeysTest {
protected:
    ProtectedKeyTest() { std::iota(key_.begin(), key_.end(), 0); }

    void AddCopy(std::uint32_t serial, const ChallengePair& pair)
    {
        const ComponentPtr cipher = CreateCipher({.class_id = class_id::kAes, .mode = ChainingMode::Cbc});
        cipher->As<ICipherParameters>().SetKey(pair.response);
        SecretBytes encrypted = key_;
        cipher->As<IBlockCipher>().Init();
        cipher->As<IBlockCipher>().Encrypt(encrypted);
        request_.records = ToBytes(
            ByteWriter().bytes(request_.records).u32(serial).bytes(pair.challenge).bytes(encrypted).view());
        ++request_.record_count;
    }

    KeyRequest Ask(KeyPolicy policy) const
    {
        KeyRequest request{.identifier = IDENT_YUBIKEY, .yubikey_request = &request_};
        MakeKeyCallback(std::move(policy))(request);
        return request;
    }

    SecretBytes key_ = SecretBytes(32);
    ComponentPtr cipher_ = CreateCipher({.class_id = class_id::kAes});
    ComponentPtr hmac_ = CreateHmac(class_id::kSha256, {});
    YubikeyKeyRequest request_{
        .cipher = cipher_.get(),
        .hmac = hmac_.get(),
        .check_iterations = 3,
        .check_value = ToBytes(Hex("44df55584909ba8fd15d171efbbce81c320aa6f4bdce076508b797be2b5085c8"))};
};

TEST_F(ProtectedKeyTest, DeviceTriesItsOwnCopiesFirst)
{
    AddCopy(5, PairOf(YubikeySecret(5), 1, false));
    AddCopy(0, PairOf(YubikeySecret(9), 2, false));
    AddCopy(7, PairOf(YubikeySecret(7), 2, true));

    yubikey_.Plug(YubikeySecret(7), 2, 7);
    const KeyMaterial answer = Ask({}).material;
    EXPECT_EQ(answer.key, key_);
    EXPECT_TRUE(answer.second_pair);
    EXPECT_EQ(yubikey_.challenges(), 1);

    yubikey_.Plug(YubikeySecret(9), 2, 9);
    EXPECT_EQ(MatchYubikeyResponse(request_).key, key_);
    yubikey_.Plug(YubikeySecret(5), 1, 6);
    EXPECT_EQ(MatchYubikeyResponse(request_).code, YubikeyCode::Timeout);

    ++request_.record_count;
    EXPECT_THROW(MatchYubikeyResponse(request_), generic_error);
}

TEST_F(ProtectedKeyTest, DumpReplacesTheDevice)
{
    const ChallengePair pair = PairOf(YubikeySecret(1), 2, false);
    AddCopy(1, pair);
    const auto ask = [&](const AttributeBlock& block) {
        const xstring dump = NewFile("keys.yld", AsChars(SerializeYubikeyDump({block.Serialize()})));
        return Ask({.preset = {.yubikey = YubikeyUse::Alone, .yubikey_file = dump}, .strict_preset = true});
    };
    EXPECT_EQ(ask({.first_table = {ChallengePair()}, .second_table = {pair}}).material.key, key_);
    EXPECT_EQ(ask({.type = 2, .secret = Secret(YubikeySecret(1))}).material.key, key_);
    EXPECT_EQ(ask({.type = 2, .secret = Secret(YubikeySecret(2))}).identifier, IDENT_INVALID_KEY);

    boxes_.answers = {Answer::Cancel};
    EXPECT_TRUE(Ask({}).identifier.is_null());
    yubikey_.Plug(YubikeySecret(2));
    EXPECT_EQ(Ask({}).identifier, IDENT_INVALID_KEY);
}

} // namespace
} // namespace test
