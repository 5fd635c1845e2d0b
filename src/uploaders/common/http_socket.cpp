#include "uploaders/common/http_socket.h"

#include "uploaders/common/http_header.h"

#include "base/error.h"
#include "platform/loopback_socket.h"

#include <algorithm>

namespace velkarn::uploader {
namespace {

using platform::IpVersion;
using platform::SocketEvent;

constexpr int kSendTimeoutMs = 30'000;
constexpr std::size_t kReceiveBufferSize = 65536;
/// Each may hold a header's worth of pending bytes, and a receive buffer as large.
constexpr std::size_t kMostConnections = 64;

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

constexpr const char16_t* kAcceptFailed = u"Accept failed, Winsock error %u.";

/// Rounded up, and 0 once it has passed.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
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
    const auto ready = WaitForSockets({socket_.get()}, SocketEvent::Readable, abort_->descriptor(),
                                      MillisecondsUntil(deadline_));
    if (ready.error() == ETIMEDOUT)
        throw app_error(u"Timeout receiving data.");
    // Made once: a peer that sends a byte at a time would otherwise cost a buffer made and wiped for each.
    if (received_.empty())
        received_.resize(kReceiveBufferSize);
    const std::size_t count =
        CheckSocket(platform::ReceiveSome(CheckSocket(ready, kFailed), received_), kFailed);
    pending_.write(ByteView(received_).first(count));
    Wipe(received_.data(), count);
    return count;
}

std::size_t http_socket::send(ByteView bytes)
{
    constexpr const char16_t* kFailed = u"send failed, Winsock error %u.";
    const auto ready =
        WaitForSockets({socket_.get()}, SocketEvent::Writable, abort_->descriptor(), kSendTimeoutMs);
    if (ready.error() == ETIMEDOUT)
        throw app_error(u"Timeout sending data.");
    return CheckSocket(platform::SendSome(CheckSocket(ready, kFailed), bytes), kFailed);
}

http_listener::http_listener(std::uint16_t port, const AbortSignal& abort,
                             std::chrono::milliseconds request_time)
    : abort_(abort), request_time_(request_time)
{
    sockets_.push_back(OpenListener(IpVersion::Four, port));
    if (HasIpVersionSix())
        sockets_.push_back(OpenListener(IpVersion::Six, port));
}

http_request_text http_listener::next_request()
{
    for (;;) {
        if (!whole_.empty()) {
            http_request_text request = std::move(whole_.front());
            whole_.pop_front();
            return request;
        }
        DropExpired();
        std::vector<int> watched;
        for (const auto& client : waiting_)
            watched.push_back(client->descriptor());
        for (const auto& socket : sockets_)
            watched.push_back(socket.get());
        const auto ready =
            platform::WaitForReadySockets(watched, SocketEvent::Readable, abort_.descriptor(), TimeToWait());
        if (ready.error() == ETIMEDOUT)
            continue;
        // One turn for each connection that has something to say and for each listener with a caller, so
        // that those that never stop talking keep neither a new connection nor a quiet one waiting.
        const std::vector<int> turns = CheckSocket(ready, kAcceptFailed);
        const auto has_turn = [&turns](int socket) {
            return std::ranges::find(turns, socket) != turns.end();
        };
        for (auto client = waiting_.begin(); client != waiting_.end();)
            client = has_turn((*client)->descriptor()) ? Receive(client) : std::next(client);
        for (const auto& socket : sockets_)
            if (has_turn(socket.get()))
                Accept(socket.get());
    }
}

http_listener::Clients::iterator http_listener::Receive(Clients::iterator client)
{
    try {
        if ((*client)->receive() != 0) {
            std::optional<xstring> header = take_http_header(**client);
            if (!header)
                return std::next(client);
            whole_.push_back({std::move(*client), *std::move(header)});
        }
    } catch (const app_error&) {
    }
    return waiting_.erase(client);
}

int http_listener::TimeToWait() const
{
    if (waiting_.empty())
        return platform::kForever;
    Clock::time_point first = Clock::time_point::max();
    for (const auto& client : waiting_)
        first = std::min(first, client->deadline());
    return MillisecondsUntil(first);
}

void http_listener::Accept(int listener)
{
    auto client = platform::Accept(listener);
    if (client.error() == EAGAIN || client.error() == ECONNABORTED)
        return; // The client gave up meanwhile.
    waiting_.push_back(std::make_unique<http_socket>(CheckSocket(std::move(client), kAcceptFailed), abort_,
                                                     Clock::now() + request_time_));
    if (waiting_.size() > kMostConnections)
        waiting_.pop_front();
}

void http_listener::DropExpired()
{
    const Clock::time_point now = Clock::now();
    waiting_.remove_if([now](const auto& client) { return client->deadline() <= now; });
}

} // namespace velkarn::uploader
