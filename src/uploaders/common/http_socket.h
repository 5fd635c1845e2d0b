#pragma once

#include "base/xbuffer.h"
#include "uploaders/common/abort_signal.h"

#include <vector>

namespace velkarn::uploader {

/// One connection of the local listener. Failures are app_errors; an abort is a user_abort.
class http_socket {
public:
    http_socket(platform::Descriptor socket, const AbortSignal& abort)
        : socket_(std::move(socket)), abort_(abort)
    {}

    /// Adds what arrives to the pending bytes; 0 when the peer has closed the connection.
    std::size_t receive();
    /// Returns how many of the bytes went out.
    std::size_t send(ByteView bytes);
    xbuffer& pending() { return pending_; }

private:
    platform::Descriptor socket_;
    const AbortSignal& abort_;
    xbuffer pending_;
};

/// Listens on a port of this machine alone, under both addresses that "localhost" may stand for.
class http_listener {
public:
    http_listener(std::uint16_t port, const AbortSignal& abort);

    /// Waits without a time limit.
    http_socket accept();

private:
    std::vector<platform::Descriptor> sockets_;
    const AbortSignal& abort_;
};

} // namespace velkarn::uploader
