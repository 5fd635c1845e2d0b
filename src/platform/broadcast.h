#pragma once

#include "platform/local_socket.h"

/// Named announcements to all of the user's programs that listen for them.
namespace platform {

constexpr std::size_t kMaxBroadcastPayload = 16384;

/// Reaches this process's own listeners too, and returns how many listeners took it. One whose queue is still
/// full after `timeout_ms` misses the message, and learns so from BroadcastListener::missed_some.
std::size_t PostBroadcast(std::string_view name, std::span<const std::uint8_t> payload = {},
                          int timeout_ms = 0);

class BroadcastListener {
public:
    static Result<BroadcastListener> open(std::string_view name);

    /// Readable while a message waits.
    int descriptor() const { return socket_.descriptor(); }
    /// The next message, if one comes in time.
    std::optional<Datagram> receive(int timeout_ms = 0) const;
    /// Whether a message was dropped since this was last asked. Ask after draining the queue.
    bool missed_some() const;

private:
    explicit BroadcastListener(DatagramSocket socket) : socket_(std::move(socket)) {}

    DatagramSocket socket_;
};

} // namespace platform
