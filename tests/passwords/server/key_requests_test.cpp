#include "base/error.h"
#include "keys/complex_keys.h"
#include "keys/key_block.h"
#include "keys/storage_key.h"
#include "passwords/server/key_requests.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

#include <set>

namespace velkarn::key_server {
namespace {

using namespace passwords;

constexpr ItemFlags kMaster = ITEM_MASTER | ITEM_CAN_DECRYPT;

class KeyRequestsTest : public testing::Test {
protected:
    std::optional<KeyServerReply> Ask(KeyServerRequest request)
    {
        request.parameters = parameters;
        const SecretBytes reply =
            AnswerRequest(keys, *request.Serialize(), handshake, {[this] { ++forgeries; }, {}, keep});
        return SameBytes(reply, kRefusal) ? std::nullopt
                                          : std::optional(KeyServerReply::Parse(reply, request, handshake));
    }
    std::optional<KeyServerReply> Fetch(KEY_ELEMENT id)
    {
        return Ask({.code = RequestCode::FetchByReference, .reference = GetItemReference(keys, id)});
    }
    std::optional<KeyServerReply> Fetch(const xstring& name)
    {
        return Ask({.code = RequestCode::FetchByName, .name = name});
    }
    std::optional<KeyServerReply> Match(const KeyServerReply& made)
    {
        return Ask({.stored_block = made.stored_block});
    }

    /// Without the server.
    bool Opens(const KeyServerReply& made, const std::vector<xstring>& passwords) const
    {
        CKeyBlock block(parameters);
        block.LoadKey(made.stored_block);
        for (const xstring& password : passwords)
            block.root().MatchPassword(password);
        return block.root().IsDefined() && block.root().KeyBytes() == made.key;
    }

    const Algorithms algorithms = test::QuickAlgorithms();
    const KeyParameters parameters = MakeKeyParameters(algorithms.hash, algorithms.cipher);
    const Handshake handshake = Handshake::Start();
    KeyDatabase keys;
    int forgeries = 0;
    std::function<void(std::span<const KEY_ELEMENT>)> keep;
};

TEST_F(KeyRequestsTest, EveryKindIsServedAndMatchedAgain)
{
    for (int i = 0; i < 9; ++i)
        test::AddPassword(keys, Format(u"other %u", i));
    const KEY_ELEMENT both =
        test::AddComplexKey(keys, FOLDER_COMPOSITES,
                            {u"both", 7, {test::AddPassword(keys, u"a"), test::AddPassword(keys, u"b")}});
    const KEY_ELEMENT any =
        test::AddComplexKey(keys, FOLDER_GROUPS, {u"any", 0, {both, test::AddPassword(keys, u"c")}});
    for (const KEY_ELEMENT id : {test::AddBinaryKey(keys, u"k"), test::AddYubikey(keys, u"y"), both, any}) {
        const KeyServerReply made = Fetch(id).value();
        EXPECT_EQ(Match(made).value().key, made.key);
        EXPECT_EQ(Match(made)->rights, key_rights::kAll);
    }
    EXPECT_FALSE(Opens(*Fetch(both), {u"a secret"}));
    EXPECT_TRUE(Opens(*Fetch(both), {u"b secret", u"a secret"}));
    EXPECT_TRUE(Opens(*Fetch(u" any "), {u"c secret"}));
    EXPECT_FALSE(Fetch(u"Any"));
    EXPECT_FALSE(Fetch(u"c")) << "a member has no name of its own";
    EXPECT_EQ(forgeries, 0);
}

TEST_F(KeyRequestsTest, AMasterOpensEverythingButIsNeverOffered)
{
    const KEY_ELEMENT mine = test::AddPassword(keys, u"mine");
    const KEY_ELEMENT boss = test::AddPassword(keys, u"boss", kMaster);
    test::AddComplexKey(keys, FOLDER_COMPOSITES,
                        {u"board", kMaster, {test::AddPassword(keys, u"x"), test::AddPassword(keys, u"y")}});
    const KeyServerReply made = Fetch(mine).value();
    EXPECT_TRUE(Opens(made, {u"mine secret"}));
    EXPECT_TRUE(Opens(made, {u"boss secret"}));
    EXPECT_TRUE(Opens(made, {u"x secret", u"y secret"}));
    EXPECT_TRUE(Opens(Fetch(boss).value(), {u"boss secret"})) << "added twice, it must not cancel out";
    EXPECT_EQ(Fetch(u"unknown").value().rights & key_rights::kCreate, 0);

    DeleteItem(keys, mine);
    EXPECT_FALSE(Fetch(mine));
    EXPECT_FALSE(Match(made));
}

TEST_F(KeyRequestsTest, NeverServesAKeyWhosePartsCancelOut)
{
    const KEY_ELEMENT both =
        test::AddComplexKey(keys, FOLDER_COMPOSITES,
                            {u"both", 7, {test::AddPassword(keys, u"a"), test::AddPassword(keys, u"b")}});
    test::AddPassword(keys, u"a", kMaster);
    test::AddPassword(keys, u"b", kMaster);
    EXPECT_FALSE(Fetch(both));
}

TEST_F(KeyRequestsTest, ReportsAForgedGroupAndGoesOn)
{
    const KEY_ELEMENT mine = test::AddPassword(keys, u"mine");
    test::AddPassword(keys, u"boss", kMaster);
    KeyServerReply made = Fetch(mine).value();
    made.stored_block.back() ^= 1; // The master's copy of the key.
    EXPECT_EQ(Match(made).value().key, made.key);
    EXPECT_EQ(forgeries, 1);
}

TEST_F(KeyRequestsTest, RefusesEveryRequestThatIsCutShortOrUnknown)
{
    const KEY_ELEMENT mine = test::AddPassword(keys, u"mine");
    const KeyServerRequest requests[] = {
        {RequestCode::FetchByReference, parameters, GetItemReference(keys, mine)},
        {.code = RequestCode::FetchByName, .parameters = parameters, .name = u"mine"},
        {.parameters = parameters, .stored_block = Fetch(mine).value().stored_block}};
    for (const KeyServerRequest& request : requests) {
        SecretBytes message = *request.Serialize();
        for (std::size_t size = 0; size < message.size(); ++size)
            EXPECT_TRUE(SameBytes(AnswerRequest(keys, ByteView(message).first(size), handshake), kRefusal))
                << size;
        message[0] = 4;
        EXPECT_TRUE(SameBytes(AnswerRequest(keys, message, handshake), kRefusal));
    }
    EXPECT_FALSE(Ask({.code = RequestCode::FetchByReference, .reference = {FOLDER_CLIENTS}}));
    EXPECT_FALSE(Ask({.code = RequestCode::FetchByReference, .reference = {FOLDER_PASSWORDS, 1}}));
}

TEST_F(KeyRequestsTest, ANewKeyIsKeptBeforeItIsHandedOut)
{
    const KEY_ELEMENT a = test::AddPassword(keys, u"a"), b = test::AddPassword(keys, u"b");
    const KEY_ELEMENT both = test::AddComplexKey(keys, FOLDER_COMPOSITES, {u"both", 7, {a, b}});
    const KEY_ELEMENT master = test::AddPassword(keys, u"boss", kMaster);
    std::vector<std::set<KEY_ELEMENT>> kept;
    keep = [&](std::span<const KEY_ELEMENT> items) { kept.emplace_back(items.begin(), items.end()); };

    const KeyServerReply made = Fetch(both).value();
    ASSERT_TRUE(Fetch(u"both"));
    ASSERT_TRUE(Match(made)) << "a file that exists needs nothing kept";
    EXPECT_THAT(kept, testing::Each(std::set{a, b, both, master}));
    EXPECT_EQ(kept.size(), 2u);

    keep = [](std::span<const KEY_ELEMENT>) { throw app_error(u"No space left on device"); };
    EXPECT_FALSE(Fetch(both));
    EXPECT_FALSE(Fetch(u"both"));
    EXPECT_TRUE(Match(made));
}

} // namespace
} // namespace velkarn::key_server
