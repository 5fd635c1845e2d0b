#include "keys/key_manager_access.h"
#include "keys/request_key.h"
#include "keys/server/hand_over.h"
#include "keys_test.h"
#include "platform/broadcast.h"
#include "suite/velkarn_error.h"

namespace test {
namespace {

using testing::ElementsAre;

class RequestKeyTest : public KeysTest {
protected:
    static KeyRequest Request(std::uint8_t code, const Bytes& stored = {})
    {
        return {.identifier = IndexedKeyIdent(code),
                .block = {.parameters = kParameters, .stored_block = stored}};
    }

    const xstring wrong_key_ = LookupMessage("ERR.WRONG_PASSWORD_KEY");
};

TEST_F(RequestKeyTest, PromptFlagsFollowTheSettings)
{
    SetBooleanOption(BooleanOption::EnableDriveScan, true);
    EXPECT_EQ(GetKeyPromptFlags(false), 0x10020);
    EXPECT_EQ(GetKeyPromptFlags(true), 0x10000);

    using enum BooleanOption;
    const std::pair<std::vector<BooleanOption>, PromptFlags> cases[] = {
        {{PasswordForcedShown, ForcedReenter}, 0},
        {{PasswordForcedState}, 0x2},
        {{PasswordForcedState, PasswordForcedShown, ReenteringPolicySpecified, ForcedReenter}, 0x11},
        {{EnableBinaryKeys, IgnoreExtensions}, 0x200400},
        {{EnableYubikeys, RecurseSubdirs, VirtualKeyboardForcedState}, 0x1401000},
    };
    for (const auto& [changed, flags] : cases) {
        const auto toggle = [&] {
            for (const BooleanOption option : changed)
                SetBooleanOption(option, !GetBooleanOption(option));
        };
        toggle();
        EXPECT_EQ(GetKeyPromptFlags(true), 0x10000 | flags);
        toggle();
    }
}

TEST_F(RequestKeyTest, PasswordWithKeyFileOpensOnlyWithBoth)
{
    const xstring key_file = NewKeyFile("right.kf");
    user_.answers.push_back(KeyChoice{KeySource::PasswordAndKeyFile, "right", key_file});
    const KeyBlockRecord created = Create();
    EXPECT_EQ(created.kind, 0x13);

    user_.AddPassword("right");
    user_.AddCancel();
    EXPECT_THROW(Match(created), user_abort);
    user_.AddKeyFile(key_file);
    user_.AddCancel();
    EXPECT_THROW(Match(created), user_abort);
    EXPECT_THAT(boxes_.messages, ElementsAre());

    user_.AddPassword("wrong");
    user_.AddPassword("right");
    user_.AddKeyFile(NewKeyFile("wrong.kf"));
    user_.AddKeyFile(key_file);
    KeyRequest request = Request(key_request::kMatch, created.stored_block);
    EXPECT_EQ(RequestKeyMaterial(request), 0x13);
    EXPECT_EQ(request.block.key, created.key);
    EXPECT_THAT(boxes_.messages, ElementsAre(wrong_key_, wrong_key_));
    EXPECT_THAT(request.block.cached_passwords, ElementsAre("right", "wrong"));
}

TEST_F(RequestKeyTest, MaterialAtHandNeedsNoDialog)
{
    KeyRequest create = Request(key_request::kCreateAny);
    create.block.cached_passwords = {"first", "second"};
    create.key_name = NewKeyFile("key.kf");
    EXPECT_EQ(RequestKeyMaterial(create), 0x13);

    SetBooleanOption(BooleanOption::EnableDriveScan, true);
    SetBooleanOption(BooleanOption::EnableDefaultKey, true);
    SetStringOption(StringOption::DefaultKeyFile, create.key_name);
    KeyRequest match = Request(key_request::kMatch, create.block.stored_block);
    match.block.cached_passwords = {"second", "first"};
    EXPECT_EQ(RequestKeyMaterial(match), 0x13);
    SetBooleanOption(BooleanOption::EnableDefaultKey, false);
    EXPECT_EQ(match.block.key, create.block.key);
    EXPECT_THAT(match.block.cached_passwords, ElementsAre());
}

TEST_F(RequestKeyTest, TheDefaultKeyFileNeedsNoDriveScan)
{
    KeyRequest create = Request(key_request::kCreateAny);
    create.key_name = NewKeyFile("default.kf");
    ASSERT_EQ(RequestKeyMaterial(create), key_kind::kBinaryKey);
    SetStringOption(StringOption::DefaultKeyFile, create.key_name);

    for (const bool by_default : {true, false}) {
        SCOPED_TRACE(by_default);
        SetBooleanOption(BooleanOption::EnableDefaultKey, by_default);
        if (!by_default)
            user_.AddCancel();
        KeyRequest match = Request(key_request::kMatch, create.block.stored_block);
        EXPECT_EQ(RequestKeyMaterial(match), by_default ? key_kind::kBinaryKey : key_answer::kCancelled);
        EXPECT_EQ(match.block.key, by_default ? create.block.key : SecretBytes());
        EXPECT_EQ(user_.questions.size(), by_default ? 0u : 1u);
    }
    SetBooleanOption(BooleanOption::EnableDefaultKey, false);
}

TEST_F(RequestKeyTest, NewKeyIsNeverMadeOfAFileThatIsNoKey)
{
    KeyRequest request = Request(key_request::kCreateAny);
    request.key_name = NewFile("letter.txt", Noise(600));
    EXPECT_EQ(RequestKeyMaterial(request), key_answer::kPromptFailed);
    EXPECT_THAT(request.block.key, ElementsAre());
}

TEST_F(RequestKeyTest, CancelledCreationShowsAndDismissesCellarinOnce)
{
    const auto cellarin = *platform::BroadcastListener::open(key_server::kActivateBroadcast);
    user_.answers.push_back(KeyChoice{.retry = true});
    user_.AddCancel();
    KeyRequest request = Request(key_kind::kPassword);
    EXPECT_EQ(RequestKeyMaterial(request), key_answer::kCancelled);
    EXPECT_TRUE(request.identifier.is_null());
    EXPECT_THAT(user_.questions.at(0).sources, ElementsAre(KeySource::Password));

    std::vector<key_server::CellarinActivation> heard;
    while (const auto message = cellarin.receive())
        heard.push_back(key_server::ParseActivation(message->bytes).value());
    EXPECT_EQ(heard, (std::vector<key_server::CellarinActivation>{{.show = true}, {.show = false}}));
}

TEST_F(RequestKeyTest, WrongYubikeyIsToldAndCanBeCancelled)
{
    yubikey_.Plug(YubikeySecret(1), 1);
    user_.answers.push_back(KeyChoice{KeySource::PasswordAndYubikey, "pin"});
    const KeyBlockRecord created = Create();
    EXPECT_EQ(created.kind, 0x15);
    user_.AddPassword("pin");
    EXPECT_EQ(Match(created).key, created.key);

    yubikey_.Plug(YubikeySecret(2));
    user_.AddPassword("pin");
    boxes_.answers = {Answer::Ok, Answer::Cancel};
    EXPECT_THROW(Match(created), user_abort);
    const xstring insert = LookupMessage("KM.YUBIKEY_INSERT_KEY");
    EXPECT_THAT(boxes_.messages, ElementsAre(wrong_key_, wrong_key_));
    EXPECT_THAT(boxes_.questions, ElementsAre(insert, insert));

    yubikey_.Unplug();
    user_.answers.push_back(KeyChoice{KeySource::Yubikey});
    boxes_.answers = {Answer::Cancel};
    EXPECT_THROW(Create(), user_abort);
}

TEST_F(RequestKeyTest, FailuresBecomeTheirErrors)
{
    for (const auto& [answer, key] : {std::pair{0x80, "ERR.KEY_CELLARIN"},
                                      {0x81, "ERR.KEY_CELLARIN"},
                                      {0x82, "ERR.KEY_COMM"},
                                      {0x83, "ERR.KEY_ERROR"},
                                      {0x84, "ERR.KEY_RIGHTS"}})
        EXPECT_EQ(ErrorOf([&] {
                      Create([&](KeyRequest& request) { request.identifier = IndexedKeyIdent(answer); });
                  }),
                  LookupMessage(key));
    EXPECT_THROW(Create([](KeyRequest&) {}), app_error);
    EXPECT_THROW(Create(), nobody_to_ask);
}

} // namespace
} // namespace test
