#pragma once

#include "base/xbuffer.h"
#include "uploaders/common/abort_signal.h"

#include <chrono>
#include <list>
#include <memory>
#include <vector>

namespace velkarn::uploader {

using Clock = std::chrono::steady_clock;

/// What a client has to send its whole request header in, from the moment it connects.
inline constexpr std::chrono::milliseconds kRequestTime{10'000};

/// One connection of the local listener. Failures are app_errors; an abort is a user_abort.
class http_socket {
public:
    /// Whatever is received after `deadline` is a time-out.
    http_socket(platform::Descriptor socket, const AbortSignal& abort,
                Clock::time_point deadline = Clock::now() + kRequestTime)
        : socket_(std::move(socket)), abort_(&abort), deadline_(deadline)
    {}

    /// Adds what arrives to the pending bytes; 0 when the peer has closed the connection.
    std::size_t receive();
    /// Returns how many of the bytes went out.
    std::size_t send(ByteView bytes);
    xbuffer& pending() { return pending_; }

    int descriptor() const { return socket_.get(); }
    Clock::time_point deadline() const { return deadline_; }

private:
    platform::Descriptor socket_;
    const AbortSignal* abort_;
    Clock::time_point deadline_;
    xbuffer pending_;
    SecretBytes received_; ///< What the last receive took in, wiped once it is pending.
};

struct http_request_text {
    std::unique_ptr<http_socket> client;
    xstring header;
};

/// Listens on a port of this machine alone, under both addresses that "localhost" may stand for, and serves
/// every connection at once, so that none can keep another waiting.
class http_listener {
public:
    http_listener(std::uint16_t port, const AbortSignal& abort,
                  std::chrono::milliseconds request_time = kRequestTime);

    /// Waits without a time limit for the first whole request header of any connection. A connection that
    /// closes, fails, sends more than a header may hold, or has not sent its whole header in the request time
    /// is closed and passed over; of many at once, only the newest are kept.
    http_request_text next_request();

private:
    using Clients = std::list<std::unique_ptr<http_socket>>;

    /// Takes in what `client` has sent. Returns the next connection, past `client` when it has been taken
    /// out, because its header is whole or it has closed or failed.
    Clients::iterator Receive(Clients::iterator client);
    void Accept(int listener);
    int TimeToWait() const;
    void DropExpired();

    std::vector<platform::Descriptor> sockets_;
    const AbortSignal& abort_;
    std::chrono::milliseconds request_time_;
    Clients waiting_;                    ///< The oldest first.
    std::list<http_request_text> whole_; ///< Headers received and not yet handed on.
};

} // namespace velkarn::uploader
