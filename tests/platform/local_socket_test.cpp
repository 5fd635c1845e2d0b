#include "platform/local_socket.h"

#include "platform/broadcast.h"
#include "platform/process.h"
#include "platform/runtime_folder.h"
#include "support/core/environment.h"
#include "support/core/forked.h"
#include "support/core/process.h"

#include <gmock/gmock.h>

namespace platform {
namespace {

using Message = std::vector<std::uint8_t>;
constexpr int kPatienceMs = 60'000;

/// The runtime folder's path alone is longer than a socket address.
class LocalSocket : public testing::Test {
protected:
    const test::TempDir dir;
    const test::ScopedVariable folder{"VELKARN_RUNTIME_DIR", dir / std::string(120, 'r')};
    const std::string path = *RuntimePath("test", std::string(200, 'n'));
};

TEST_F(LocalSocket, DatagramsNameTheirSenderAndADeadOwnersNameIsFree)
{
    test::Forked crashed([&] {
        const auto socket = DatagramSocket::bind(path);
        return raise(SIGKILL);
    });
    crashed.wait();
    ASSERT_EQ(SendDatagram(path, Message{1}).error(), ECONNREFUSED);
    {
        const auto socket = DatagramSocket::bind(path);
        ASSERT_TRUE(socket);
        EXPECT_EQ(DatagramSocket::bind(path).error(), EADDRINUSE);
        EXPECT_EQ(socket->receive(2, 0).error(), ETIMEDOUT);

        test::Forked sender([&] {
            return !SendDatagram(path, Message{1, 2, 3}) || !SendDatagram(path, Message{4, 5});
        });
        EXPECT_EQ(socket->receive(2, kPatienceMs).error(), EMSGSIZE);
        const auto received = socket->receive(2, kPatienceMs);
        EXPECT_EQ(received->bytes, (Message{4, 5}));
        EXPECT_EQ(received->sender.pid, sender.pid());
    }
    EXPECT_FALSE(test::Exists(path));
}

TEST_F(LocalSocket, PacketsKeepTheirBoundariesAndNameThePeer)
{
    const auto listener = PacketListener::listen(path);
    EXPECT_EQ(PacketListener::listen(path).error(), EADDRINUSE);
    EXPECT_EQ(listener->accept(0).error(), ETIMEDOUT) << "the refused listener left no connection behind";

    test::Forked client([&] {
        const auto socket = PacketSocket::connect(path);
        std::uint8_t answer[1];
        return !(socket->send(Message{1, 2, 3}) && socket->send(Message{4}) && socket->receive(answer));
    });
    const auto server = listener->accept(kPatienceMs);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->peer().pid, client.pid());
    EXPECT_TRUE(RunsExecutable(server->peer().pid, *OwnExecutablePath()));
    EXPECT_FALSE(RunsExecutable(server->peer().pid, "/bin/sh"));

    std::uint8_t buffer[2];
    EXPECT_EQ(server->receive(buffer).error(), EMSGSIZE);
    EXPECT_EQ(*server->receive(buffer), 1u);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_TRUE(server->send(Message{9}));
    EXPECT_EQ(client.wait(), 0);
    EXPECT_EQ(server->receive(buffer).error(), EPIPE);
}

TEST_F(LocalSocket, ABroadcastReachesTheLiveListenersOfItsName)
{
    const auto first = BroadcastListener::open("NEWS");
    const auto second = BroadcastListener::open("NEWS");
    const auto other = BroadcastListener::open("NEWS_TOO");
    test::Forked([] {
        const auto dead = BroadcastListener::open("NEWS");
        return raise(SIGKILL);
    }).wait();
    ASSERT_EQ(test::Snapshot(*RuntimeFolder()).size(), 4u);

    EXPECT_EQ(PostBroadcast("NEWS", Message{7}), 2u);
    EXPECT_EQ(test::Snapshot(*RuntimeFolder()).size(), 3u);
    EXPECT_EQ(*WaitReadable({other->descriptor(), first->descriptor()}, 0), 1u);
    EXPECT_EQ(first->receive()->bytes, Message{7});
    EXPECT_EQ(second->receive()->bytes, Message{7});
    EXPECT_FALSE(other->receive());

    EXPECT_EQ(PostBroadcast("NEWS_TOO"), 1u);
    EXPECT_TRUE(other->receive());
}

TEST_F(LocalSocket, AStalledListenerHoldsNobodyUpAndLearnsThatItMissedSome)
{
    const auto listener = BroadcastListener::open("NEWS");
    EXPECT_FALSE(listener->missed_some());
    while (PostBroadcast("NEWS") > 0) {
    }
    while (listener->receive()) {
    }
    EXPECT_TRUE(listener->missed_some());
    EXPECT_FALSE(listener->missed_some());
    EXPECT_EQ(PostBroadcast("NEWS"), 1u);
}

} // namespace
} // namespace platform
