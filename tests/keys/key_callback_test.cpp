#include "keys/key_block.h"
#include "keys/key_cache.h"
#include "keys/key_callback.h"
#include "keys/yubikey/dump.h"
#include "keys_test.h"
#include "suite/velkarn_error.h"

namespace test {
namespace {

KeyCallback With(KeyPreset preset)
{
    return MakeKeyCallback({.preset = std::move(preset)});
}

class KeyCallbackTest : public KeysTest {
protected:
    xstring NewDump(std::string_view name, const std::string& secret) const
    {
        const yubikey::AttributeBlock block{.type = 2, .secret = Secret(secret)};
        return NewFile(name, AsChars(yubikey::SerializeYubikeyDump({block.Serialize()})));
    }

    static KeyRequest Ask(const KeyCallback& callback, KeyRequest request)
    {
        callback(request);
        return request;
    }
};

TEST_F(KeyCallbackTest, EachPresetOpensItsOwnFilesOnly)
{
    yubikey_.Plug(YubikeySecret(1));
    const xstring key_file = NewKeyFile("a.kf");
    const xstring log = NewFile("keys.csv", YubikeyLogLine(YubikeySecret(2)));
    const std::vector<std::pair<KeyPreset, int>> presets = {
        {{.password = xstring(255, u'p')}, 0x01},
        {{.key_file = key_file}, 0x02},
        {{.password = "both", .key_file = NewKeyFile("b.kf")}, 0x13},
        {{.password = "pin", .yubikey = YubikeyUse::WithPassword}, 0x15},
        {{.yubikey = YubikeyUse::Alone, .yubikey_file = log}, 0x04},
    };
    for (const auto& [preset, kind] : presets) {
        const KeyBlockRecord created = Create(With(preset));
        EXPECT_EQ(created.kind, kind);
        for (const auto& [other, other_kind] : presets) {
            if (other_kind == kind)
                EXPECT_EQ(Match(created, With(other)).key, created.key);
            else
                EXPECT_EQ(ErrorOf([&] { Match(created, With(other)); }),
                          LookupMessage("ERR.WRONG_PASSWORD_KEY"));
        }
    }
}

TEST_F(KeyCallbackTest, BadPresetsAreNamed)
{
    const xstring letter = NewFile("letter.txt", "Dear all");
    const std::pair<KeyPreset, const char*> cases[] = {
        {{.password = xstring(256, u'p')}, "ERR.PASSWORD_TOO_LONG"},
        {{.password = xstring(256, u'p'), .key_file = NewKeyFile("a.kf")}, "ERR.PASSWORD_TOO_LONG"},
        {{.key_file = letter}, "KM.ERR_NOT_KEY_FILE"},
        {{.yubikey = YubikeyUse::Alone}, "KM.YKERR_NO_DEVICE"},
        {{.yubikey = YubikeyUse::Alone, .yubikey_file = letter}, "ERR.EMPTY_YUBIKEY_LIST"},
    };
    for (const auto& [preset, key] : cases)
        EXPECT_TRUE(ErrorOf([&] { Create(With(preset)); }).starts_with(LookupMessage(key))) << key;

    yubikey_.Plug(YubikeySecret(1));
    const KeyBlockRecord created = Create(With({.yubikey = YubikeyUse::Alone}));
    yubikey_.Unplug();
    EXPECT_TRUE(ErrorOf([&] {
                    Match(created, With({.yubikey = YubikeyUse::Alone}));
                }).starts_with(LookupMessage("KM.YKERR_NO_DEVICE")));
}

TEST_F(KeyCallbackTest, EveryLoggedYubikeyOpensTheFileAndADumpReplacesIt)
{
    const xstring log =
        NewFile("keys.csv", YubikeyLogLine(YubikeySecret(1)) + YubikeyLogLine(YubikeySecret(1)) +
                                YubikeyLogLine(YubikeySecret(2)));
    const KeyBlockRecord created = Create(With({.yubikey = YubikeyUse::Alone, .yubikey_file = log}));
    EXPECT_FALSE(IsAllZero(created.key));
    for (const unsigned seed : {1, 2}) {
        yubikey_.Plug(YubikeySecret(seed));
        EXPECT_EQ(Match(created).key, created.key);
        EXPECT_EQ(yubikey_.challenges(), 1);
    }

    yubikey_.Unplug();
    const xstring dump = NewDump("keys.yld", YubikeySecret(2));
    const KeyCallback from_dump = With({.yubikey = YubikeyUse::Alone, .yubikey_file = dump});
    EXPECT_EQ(Match(created, from_dump).key, created.key);
    FlipByte(dump.native(), 1);
    EXPECT_EQ(ErrorOf([&] { Match(created, from_dump); }), LookupMessage("KM.YKERR_NOT_DUMP"));
}

TEST_F(KeyCallbackTest, RightsAreChecked)
{
    passwords::CKeyBlock block(kParameters);
    block.AddKey(std::make_unique<passwords::CPassword>(block, "writer", key_rights::kModify));
    block.AddKey(std::make_unique<passwords::CPassword>(block, "reader", key_rights::kDecrypt));
    const KeyBlockRecord created{.stored_block = block.StoreKey()};
    const auto open = [&](const char* password) {
        Match(created,
              MakeKeyCallback({.preset = {.password = password}, .required_rights = key_rights::kDecrypt}));
    };
    open("reader");
    EXPECT_EQ(ErrorOf([&] { open("writer"); }), LookupMessage("ERR.KEY_RIGHTS"));
}

TEST_F(KeyCallbackTest, CachedPasswordsOpenFilesButNeverKeyNewOnes)
{
    KeyCache cache;
    const KeyCallback callback = MakeKeyCallback({.caches = {&cache}});
    user_.AddPassword("first");
    const KeyBlockRecord first = Create(callback);
    user_.AddPassword("second");
    Create(callback);
    EXPECT_EQ(Match(first, callback).key, first.key);
    cache.Clear();
    EXPECT_THROW(Match(first, callback), nobody_to_ask);
}

TEST_F(KeyCallbackTest, WhereTheUserMustAnswerNothingElseDoes)
{
    const KeyBlockRecord created = Create(With({.password = "pw"}));
    KeyCache cache;
    cache.AddPassword("pw");
    const KeyCallback ask_user =
        MakeKeyCallback({.preset = {.password = "pw"}, .caches = {&cache}, .ask_user = true});
    EXPECT_THROW(Match(created, ask_user), nobody_to_ask);
    user_.AddPassword("pw");
    EXPECT_EQ(Match(created, ask_user).key, created.key);

    // Nor does a YubiKey left plugged in, until the user chooses it.
    yubikey_.Plug(YubikeySecret(1));
    const KeyBlockRecord by_yubikey = Create(With({.yubikey = YubikeyUse::Alone}));
    const KeyCallback ask_only = MakeKeyCallback({.ask_user = true});
    EXPECT_THROW(Match(by_yubikey, ask_only), nobody_to_ask);
    user_.answers.push_back(KeyChoice{.source = KeySource::Yubikey});
    EXPECT_EQ(Match(by_yubikey, ask_only).key, by_yubikey.key);
}

TEST_F(KeyCallbackTest, OneQuestionKeysAllNewFilesOfACommand)
{
    const KeyCallback callback =
        MakeKeyCallback({.preset = {.key_name = "no server has it"}, .one_new_key = true});
    user_.AddPassword("shared");
    const KeyBlockRecord first = Create(callback), second = Create(callback);
    EXPECT_NE(first.key, second.key);
    EXPECT_EQ(Match(second, With({.password = "shared"})).key, second.key);
}

TEST_F(KeyCallbackTest, ANewKeyMadeLaterIsAskedForFirstAndKeptOnlyOnceMade)
{
    KeyCache cache;
    const KeyCallback callback = MakeKeyCallback({.caches = {&cache}});
    user_.AddPassword("typed");
    PendingStorageKey pending(callback, kParameters, "file.edc");
    EXPECT_EQ(user_.questions.size(), 1U);
    EXPECT_THAT(cache.Passwords(), testing::IsEmpty());
    const KeyBlockRecord made = pending.Take();
    EXPECT_TRUE(pending.ready());
    EXPECT_THAT(cache.Passwords(), testing::ElementsAre(u"typed"));
    EXPECT_EQ(Match(made, With({.password = "typed"})).key, made.key);

    user_.AddCancel();
    EXPECT_THROW(PendingStorageKey(callback, kParameters, "file.edc"), user_abort);

    // Made later or at once, a key that cannot be made fails alike, and leaves nothing behind.
    for (const KeyCallback& failing : {With({.password = "   "}), MakeKeyCallback({.caches = {&cache}})}) {
        cache.Clear();
        user_.AddPassword("   ");
        user_.AddPassword("   ");
        const xstring now = ErrorOf([&] { Create(failing); });
        const xstring later = ErrorOf([&] { PendingStorageKey(failing, kParameters, "file.edc").Take(); });
        EXPECT_NE(now, "(nothing was thrown)");
        EXPECT_EQ(later, now);
        EXPECT_THAT(cache.Passwords(), testing::IsEmpty());
        user_.answers.clear();
    }
}

TEST_F(KeyCallbackTest, OlderEngineGetsThePresetForAnyKey)
{
    const xstring key_file = NewKeyFile("a.kf");
    const KeyFile key = LoadKeyFile(key_file).value();
    EXPECT_EQ(Ask(With({.password = "p"}), {}).identifier, IDENT_PASSWORD);
    EXPECT_EQ(Ask(With({.key_file = key_file}), {}).identifier, key.identifier);

    const KeyRequest both = Ask(With({.password = "p", .key_file = key_file}), {});
    EXPECT_EQ(both.identifier, IDENT_PROTECTED_KEY);
    EXPECT_EQ(std::tie(both.material.key, both.material.key_file_id, both.key_name),
              std::tie(key.material, key.identifier, key_file));

    KeyPreset dump{.password = xstring(251, u'p'),
                   .yubikey = YubikeyUse::WithPassword,
                   .yubikey_file = NewDump("keys.yld", YubikeySecret())};
    const KeyRequest yubikeys = Ask(With(dump), {});
    EXPECT_EQ(yubikeys.identifier, IDENT_YUBIKEY_PASSWORD);
    EXPECT_EQ(yubikeys.material.yubikeys.size(), 1);
    EXPECT_EQ(ErrorOf([&] { Ask(With(dump), {.accepts_yubikeys = false}); }),
              LookupMessage("ERR.YUBIKEY_NOT_SUPPORTED"));

    dump.password += u'p';
    for (const KeyPreset& preset : {dump, KeyPreset{.password = xstring(254, u'p'), .key_file = key_file}})
        EXPECT_EQ(ErrorOf([&] { Ask(With(preset), {}); }), LookupMessage("ERR.PASSWORD_TOO_LONG"));
}

TEST_F(KeyCallbackTest, OlderEngineGetsAPasswordFromTheCacheOrTheUser)
{
    KeyCache cache;
    cache.AddPassword("another");
    const KeyCallback callback = MakeKeyCallback({.caches = {&cache}});
    const KeyRequest request{.identifier = IDENT_LOWERCASE_PASSWORD,
                             .test_password = [](const xstring& password) { return password == "secret"; }};
    user_.AddPassword("SeCret");
    EXPECT_EQ(Ask(callback, request).material.password, "secret");
    EXPECT_EQ(Ask(callback, request).material.password, "secret");
}

TEST_F(KeyCallbackTest, OlderEngineGetsTheFilesThatItAsksFor)
{
    const xstring right = NewKeyFile("right.kf"), wrong = NewKeyFile("wrong.kf");
    const KeyFile key = LoadKeyFile(right).value();
    user_.AddKeyFile(wrong);
    user_.AddKeyFile(right);
    EXPECT_EQ(Ask(With({.key_file = wrong}), {.identifier = key.identifier}).material.key, key.material);
    EXPECT_EQ(boxes_.messages.size(), 1);

    const KeyCallback strict = MakeKeyCallback({.preset = {.key_file = wrong}, .strict_preset = true});
    for (const Guid& wanted : {key.identifier, IDENT_FILE_BASED_KEY, IDENT_YUBIKEY})
        EXPECT_EQ(ErrorOf([&] { Ask(strict, {.identifier = wanted}); }),
                  LookupMessage("CONSOLAN.ERR_WRONG_KEY_MATERIAL"));
    EXPECT_EQ(ErrorOf([&] { Ask(strict, {.identifier = IDENT_BINARY_KEY}); }),
              LookupMessage("ERR.RAW_BINARY_KEYS_UNSUPPORTED"));

    const KeyCallback browser = MakeKeyCallback({.raw_binary_keys = true});
    user_.answers.assign(2, KeyChoice{.source = KeySource::AnyFile, .file = NewFile("raw", "abc")});
    EXPECT_EQ(Ask(browser, {.identifier = IDENT_BINARY_KEY, .raw_key_size = 2}).material.key, Secret("ab"));
    const SecretBytes digest = Ask(browser, {.identifier = IDENT_FILE_BASED_KEY}).material.key;
    EXPECT_EQ(digest.size(), 64);
    EXPECT_TRUE(SameBytes(ByteView(digest).first(4), Hex("ddaf35a1")));
    // Only the raw binary key is the bare file dialog's; a file-based key is asked in the key dialog.
    ASSERT_GE(user_.questions.size(), 2u);
    EXPECT_TRUE(user_.questions.end()[-2].raw_binary);
    EXPECT_FALSE(user_.questions.back().raw_binary);
    user_.AddCancel();
    EXPECT_TRUE(Ask(browser, {.identifier = IDENT_BINARY_KEY}).identifier.is_null());
}

} // namespace
} // namespace test
