#include "base/byte_io.h"
#include "base/mutex.h"
#include "keys/key_block.h"
#include "keys/request_key.h"
#include "keys/server/client.h"
#include "keys_test.h"
#include "platform/process.h"

#include <future>
#include <numeric>

namespace test {
namespace {

using namespace velkarn::key_server;

const KeyServerReply kReply{
    .key = SecretBytes(32, 0x5A), .kind = 0x21, .rights = 7, .stored_block = {1, 2, 3}};

/// Serves from a thread of this process, and so passes for a server whose program is this test.
class KeyServerTest : public KeysTest {
protected:
    using Replier = std::function<SecretBytes(const KeyServerRequest&, const Handshake&)>;

    static Replier Reply(KeyServerReply reply)
    {
        return [=](const KeyServerRequest& request, const Handshake& handshake) {
            return reply.Serialize(request, handshake);
        };
    }

    static Replier Raw(ByteView bytes)
    {
        return [reply = ToSecretBytes(bytes)](const KeyServerRequest&, const Handshake&) { return reply; };
    }

    /// Accepts one handshake and answers one request for each replier. Gives the requests that it has seen.
    std::future<std::vector<KeyServerRequest>> Serve(std::vector<Replier> repliers)
    {
        return std::async(std::launch::async, [this, repliers] {
            constexpr int kLimitMs = 60000;
            Handshake handshake{.answer = {1, 2, 3, 4, 5, 6, 7, 8}};
            const auto hello = authorizer_.receive(handshake.request.size(), kLimitMs).value_or({});
            std::ranges::copy(hello.bytes, handshake.request.begin());
            EXPECT_EQ(handshake.ClientPid(), hello.sender.pid);
            const auto listener = *platform::PacketListener::listen(handshake.PipePath());
            EXPECT_TRUE(platform::SendDatagram(handshake.WindowPath(), handshake.answer));

            std::vector<KeyServerRequest> requests;
            const auto pipe = listener.accept(kLimitMs);
            for (const Replier& replier : repliers) {
                Bytes message(kMaxMessageSize);
                message.resize(pipe ? pipe->receive(message, kLimitMs).value_or(0) : 0);
                if (message.empty())
                    break;
                requests.push_back(KeyServerRequest::Parse(message));
                EXPECT_TRUE(pipe->send(replier(requests.back(), handshake)));
            }
            return requests;
        });
    }

    dori::mutex server_mutex_{kServerMutex};
    std::unique_lock<dori::mutex> running_{server_mutex_};
    platform::DatagramSocket authorizer_ = *platform::DatagramSocket::bind(AuthorizerPath());
    Client client_{xstring::from_native(*platform::OwnExecutablePath())};
    KeyBlockRecord record_{.parameters = kParameters, .stored_block = {9, 9}};
};

TEST_F(KeyServerTest, WireBytesAreFixed)
{
    Handshake handshake;
    std::iota(handshake.request.begin(), handshake.request.end(), 0);
    std::iota(handshake.answer.begin(), handshake.answer.end(), 16);
    EXPECT_EQ(handshake.WindowTitle(), "NndQl1HM9hU5F00rljWnvw==");
    EXPECT_EQ(handshake.PipeName(), "QzzMwfqJxB9fR57ISI_VHQ==");

    const xstring parameters = "496205110A406144BD5EFE06113A1026200000000100000001000000"
                               "496205110A406144BD5EFE06113A100120000000100000000000000000000000";
    KeyServerRequest request{RequestCode::FetchByReference, kParameters, {0xB001, 2, 3}, {0xEE}, "ab"};
    EXPECT_EQ(request.Serialize(), Hex("01" + parameters + "01B00200000003000000"));
    const KeyServerReply zero_key{.key = SecretBytes(32), .kind = 1, .rights = 7, .stored_block = {0xEE}};
    const xstring head = "811d64add2a6388367c9bc2d1f1b384b069a6ef382cdaaa89771dd103e28613a250107";
    EXPECT_EQ(zero_key.Serialize(request, handshake), Hex(head + "0100EE"));
    request.code = RequestCode::Match;
    EXPECT_EQ(request.Serialize(), Hex("02" + parameters + "EE"));
    EXPECT_EQ(zero_key.Serialize(request, handshake), Hex(head));
    request.code = RequestCode::FetchByName;
    EXPECT_EQ(request.Serialize(), Hex("03" + parameters + "020061006200"));

    request.name = xstring(32500, u'n');
    EXPECT_TRUE(request.Serialize());
    request.name += u'n';
    EXPECT_FALSE(request.Serialize());
    for (const xstring& bad :
         {"04" + parameters, "03" + parameters + "02006100", "01" + parameters + "01B0", xstring("02")})
        EXPECT_THROW(KeyServerRequest::Parse(Hex(bad)), app_error);
}

TEST_F(KeyServerTest, RefusalKeepsTheSessionAndAKeyEndsIt)
{
    auto session = Serve({Raw(kRefusal), Raw(kRefusal), Reply(kReply), Reply(kReply)});
    EXPECT_EQ(client_.MatchKey(record_), key_answer::kServerRefused);
    EXPECT_EQ(client_.FetchKeyByName(record_, "unknown"), key_answer::kFailed);
    EXPECT_EQ(client_.FetchKeyByName(record_, "known"), kReply.kind);
    EXPECT_EQ(record_.key, kReply.key);
    EXPECT_EQ(record_.stored_block, kReply.stored_block);
    EXPECT_EQ(session.get().size(), 3);
}

TEST_F(KeyServerTest, RepliesAreJudged)
{
    KeyServerReply read_only = kReply;
    read_only.rights = key_rights::kDecrypt;
    const SecretBytes unmasked = ByteWriter().u8(1).bytes(kReply.key).u8(2).u8(7).u16(1).u8(0).take();
    const struct {
        Replier replier;
        int by_reference, by_name;
    } cases[] = {
        {Raw(unmasked), 2, 2}, {Reply(read_only), 0x84, 4}, {Raw(ByteView(unmasked).first(37)), 0x82, 0x80}};
    for (const auto& row : cases) {
        record_.key.clear();
        auto session = Serve({row.replier});
        EXPECT_EQ(client_.FetchKeyByReference(record_, {}), row.by_reference);
        session.get();
        session = Serve({row.replier});
        EXPECT_EQ(client_.FetchKeyByName(record_, "name"), row.by_name);
        EXPECT_EQ(record_.key, row.by_name == 2 ? kReply.key : SecretBytes());
    }
}

TEST_F(KeyServerTest, ForeignSilentAndAbsentServersCountAsNone)
{
    auto session = Serve({Reply(kReply)});
    EXPECT_EQ(Client("/bin/sh").FetchKeyByReference(record_, {}), key_answer::kServerUnreachable);
    EXPECT_TRUE(session.get().empty());

    EXPECT_EQ(client_.MatchKey(record_), key_answer::kServerUnreachable);
    EXPECT_TRUE(authorizer_.receive(16, 0));

    running_.unlock();
    EXPECT_EQ(client_.MatchKey(record_), key_answer::kServerUnreachable);
    EXPECT_FALSE(authorizer_.receive(16, 0));
    EXPECT_TRUE(record_.key.empty());
}

TEST_F(KeyServerTest, PromptsGetKeysFromTheServer)
{
    const ItemReference item{0xB002, 3, 0xC0FFEE};
    user_.answers.push_back(KeyChoice{.reference = item});
    auto session = Serve({Reply(kReply)});
    KeyRequest request{.identifier = IndexedKeyIdent(key_request::kCreateAny),
                       .block = {.parameters = kParameters}};
    EXPECT_EQ(RequestKeyMaterial(request, {.server = &client_}), kReply.kind);
    EXPECT_EQ(session.get().at(0).reference, item);

    session = Serve({Reply(kReply)});
    request.identifier = IndexedKeyIdent(key_request::kMatch);
    request.block.key.clear();
    request.block.cached_passwords = {u"typed before"};
    EXPECT_EQ(RequestKeyMaterial(request, {.server = &client_}), kReply.kind);
    EXPECT_EQ(session.get().at(0).stored_block, kReply.stored_block);
    EXPECT_EQ(request.block.key, kReply.key);
    EXPECT_THAT(request.block.cached_passwords, testing::ElementsAre(u"typed before"));
}

TEST_F(KeyServerTest, AServedKeyWithoutTheNeededRightsGivesWayToTheUsersOwn)
{
    // A file made with a key that may only create, and a master password.
    passwords::CKeyBlock block(kParameters);
    block.AddKey(std::make_unique<passwords::CPassword>(block, "item", key_rights::kCreate));
    block.AddKey(std::make_unique<passwords::CPassword>(block, "master"));
    KeyBlockRecord master;
    block.Answer(master);
    const KeyServerReply create_only{.key = SecretBytes(32, 0x5A), .kind = 1, .rights = key_rights::kCreate};
    const xstring rights_box = LookupMessage("ERR.KEY_RIGHTS");

    struct Case {
        std::uint8_t required;
        bool typed; ///< The master comes from the dialog, after the user has chosen the server in vain.
        const SecretBytes& key;
    };
    for (const Case& c : {Case{key_rights::kDecrypt, false, master.key},
                          {key_rights::kDecrypt, true, master.key},
                          {key_rights::kCreate, false, create_only.key}}) {
        SCOPED_TRACE(testing::Message() << int(c.required) << c.typed);
        boxes_.messages.clear();
        // A key ends a session, so the second request comes with a handshake of its own.
        std::vector<std::future<std::vector<KeyServerRequest>>> sessions;
        for (int i = 0; i < (c.typed ? 2 : 1); ++i)
            sessions.push_back(Serve({Reply(create_only)}));
        KeyRequest request{.identifier = IndexedKeyIdent(key_request::kMatch),
                           .block = {.parameters = kParameters, .stored_block = block.StoreKey()}};
        if (c.typed) {
            user_.answers.push_back(KeyChoice{.retry = true});
            user_.AddPassword("master");
        } else {
            request.block.cached_passwords = {u"master"};
        }
        EXPECT_NE(RequestKeyMaterial(request, {.server = &client_, .required_rights = c.required}) &
                      key_answer::kFailed,
                  key_answer::kFailed);
        EXPECT_EQ(request.block.key, c.key);
        EXPECT_EQ(request.block.rights & c.required, c.required);
        for (auto& session : sessions)
            EXPECT_EQ(session.get().size(), 1u);
        EXPECT_EQ(boxes_.messages, c.typed ? std::vector{rights_box} : std::vector<xstring>());
    }

    // With nothing else at hand, the served key's lack of rights is what there is to tell.
    auto session = Serve({Reply(create_only)});
    KeyRequest request{.identifier = IndexedKeyIdent(key_request::kMatch),
                       .block = {.parameters = kParameters, .stored_block = block.StoreKey()}};
    EXPECT_EQ(ErrorOf([&] {
                  RequestKeyMaterial(request, {.server = &client_, .required_rights = key_rights::kDecrypt});
              }),
              LookupMessage("ERR.KEY_RIGHTS"));
    EXPECT_EQ(session.get().size(), 1u);
}

} // namespace
} // namespace test
