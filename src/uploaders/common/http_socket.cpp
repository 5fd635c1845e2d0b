#include "uploaders/common/http_socket.h"

#include "base/error.h"
#include "platform/loopback_socket.h"

namespace velkarn::uploader {
namespace {

using platform::IpVersion;
using platform::SocketEvent;

constexpr int kReceiveTimeoutMs = 10'000;
constexpr int kSendTimeoutMs = 30'000;
constexpr std::size_t kReceiveBufferSize = 65536;

/// The numbers that the messages quote are Winsock's, which users can look up.
unsigned WinsockNumber(int error)
{
    constexpr unsigned kBase = 10000;
    constexpr std::pair<int, unsigned> kNumbers[] = {
        {EAGAIN, 35},   {EAFNOSUPPORT, 47}, {EADDRINUSE, 48}, {EADDRNOTAVAIL, 49},
        {ENETDOWN, 50}, {ECONNABORTED, 53}, {ECONNRESET, 54}, {EPIPE, 54},
        {ENOBUFS, 55},  {ENOMEM, 55},       {ENOTCONN, 57},   {ETIMEDOUT, 60}};
    for (const auto& [known, number] : kNumbers)
        if (known == error)
            return kBase + number;
    return kBase + error;
}

template <class T>
T CheckSocket(platform::Result<T> result, const char16_t* pattern)
{
    if (result.error() == ECANCELED)
        throw user_abort();
    if (!result)
        throw app_error(pattern, WinsockNumber(result.error()));
    return *std::move(result);
}

bool HasIpVersionSix()
{
    const auto probe = platform::CreateTcpSocket(IpVersion::Six);
    return probe && platform::BindLoopback(probe->get(), IpVersion::Six, 0);
}

platform::Descriptor OpenListener(IpVersion version, std::uint16_t port)
{
    auto socket =
        CheckSocket(platform::CreateTcpSocket(version), u"Failed to create socket, Winsock error %u.");
    CheckSocket(platform::BindLoopback(socket.get(), version, port), u"Bind failed, Winsock error %u.");
    CheckSocket(platform::Listen(socket.get()), u"Listening failed, Winsock error %u.");
    return socket;
}

} // namespace

std::size_t http_socket::receive()
{
    constexpr const char16_t* kFailed = u"receive failed, Winsock error %u.";
    const auto ready =
        WaitForSockets({socket_.get()}, SocketEvent::Readable, abort_.descriptor(), kReceiveTimeoutMs);
    if (ready.error() == ETIMEDOUT)
        throw app_error(u"Timeout receiving data.");
    SecretBytes buffer(kReceiveBufferSize);
    const std::size_t count =
        CheckSocket(platform::ReceiveSome(CheckSocket(ready, kFailed), buffer), kFailed);
    pending_.write(ByteView(buffer).first(count));
    return count;
}

std::size_t http_socket::send(ByteView bytes)
{
    constexpr const char16_t* kFailed = u"send failed, Winsock error %u.";
    const auto ready =
        WaitForSockets({socket_.get()}, SocketEvent::Writable, abort_.descriptor(), kSendTimeoutMs);
    if (ready.error() == ETIMEDOUT)
        throw app_error(u"Timeout sending data.");
    return CheckSocket(platform::SendSome(CheckSocket(ready, kFailed), bytes), kFailed);
}

http_listener::http_listener(std::uint16_t port, const AbortSignal& abort) : abort_(abort)
{
    sockets_.push_back(OpenListener(IpVersion::Four, port));
    if (HasIpVersionSix())
        sockets_.push_back(OpenListener(IpVersion::Six, port));
}

http_socket http_listener::accept()
{
    constexpr const char16_t* kFailed = u"Accept failed, Winsock error %u.";
    std::vector<int> listeners;
    for (const auto& socket : sockets_)
        listeners.push_back(socket.get());
    for (;;) {
        const auto ready =
            WaitForSockets(listeners, SocketEvent::Readable, abort_.descriptor(), platform::kForever);
        auto client = platform::Accept(CheckSocket(ready, kFailed));
        const bool gave_up_meanwhile = client.error() == EAGAIN || client.error() == ECONNABORTED;
        if (!gave_up_meanwhile)
            return {CheckSocket(std::move(client), kFailed), abort_};
    }
}

} // namespace velkarn::uploader
