#include "platform/loopback_socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSocketFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;

template <class Value>
Result<Value> ResultOf(long answer)
{
    if (answer < 0)
        return LastFailure();
    if constexpr (std::is_void_v<Value>)
        return {};
    else
        return Value(answer);
}

template <class Address>
Result<> BindTo(int socket, const Address& address)
{
    return ResultOf<void>(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

} // namespace

Result<Descriptor> CreateTcpSocket(IpVersion version)
{
    return ResultOf<Descriptor>(
        socket(version == IpVersion::Four ? AF_INET : AF_INET6, SOCK_STREAM | kSocketFlags, 0));
}

Result<> BindLoopback(int socket, IpVersion version, std::uint16_t port)
{
    const int on = 1;
    if (setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
        return LastFailure();
    if (version == IpVersion::Four)
        return BindTo(socket, sockaddr_in{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}});
    return BindTo(socket, sockaddr_in6{AF_INET6, htons(port), 0, in6addr_loopback});
}

Result<> Listen(int socket)
{
    return ResultOf<void>(listen(socket, SOMAXCONN));
}

Result<Descriptor> Accept(int listener)
{
    return ResultOf<Descriptor>(TEMP_FAILURE_RETRY(accept4(listener, nullptr, nullptr, kSocketFlags)));
}

Result<std::size_t> ReceiveSome(int socket, std::span<std::uint8_t> buffer)
{
    return ResultOf<std::size_t>(TEMP_FAILURE_RETRY(recv(socket, buffer.data(), buffer.size(), 0)));
}

Result<std::size_t> SendSome(int socket, std::span<const std::uint8_t> bytes)
{
    return ResultOf<std::size_t>(TEMP_FAILURE_RETRY(send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL)));
}

Result<std::vector<int>> WaitForReadySockets(const std::vector<int>& sockets, SocketEvent event, int stop,
                                             int timeout_ms)
{
    std::vector<pollfd> watched = {{stop, POLLIN}};
    for (const int socket : sockets)
        watched.push_back({socket, static_cast<short>(event == SocketEvent::Readable ? POLLIN : POLLOUT)});
    if (TEMP_FAILURE_RETRY(poll(watched.data(), watched.size(), timeout_ms)) < 0)
        return LastFailure();
    if (watched[0].revents)
        return Failure{ECANCELED};
    std::vector<int> ready;
    for (const pollfd& entry : std::span(watched).subspan(1))
        if (entry.revents)
            ready.push_back(entry.fd);
    if (ready.empty())
        return Failure{ETIMEDOUT};
    return ready;
}

Result<int> WaitForSockets(const std::vector<int>& sockets, SocketEvent event, int stop, int timeout_ms)
{
    auto ready = WaitForReadySockets(sockets, event, stop, timeout_ms);
    if (!ready)
        return Failure{ready.error()};
    return ready->front();
}

} // namespace platform
