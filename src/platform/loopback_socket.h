#pragma once

#include "platform/descriptor.h"

#include <cstdint>
#include <span>
#include <vector>

/// TCP between programs of this machine. The sockets never block: wait with WaitForSockets.
namespace platform {

enum class IpVersion { Four, Six };
enum class SocketEvent { Readable, Writable };

Result<Descriptor> CreateTcpSocket(IpVersion version);
/// To 127.0.0.1 or ::1. A port that another program listens on is refused; one that it has just left is not.
Result<> BindLoopback(int socket, IpVersion version, std::uint16_t port);
Result<> Listen(int socket);
Result<Descriptor> Accept(int listener);

/// 0 when the peer has closed the connection.
Result<std::size_t> ReceiveSome(int socket, std::span<std::uint8_t> buffer);
Result<std::size_t> SendSome(int socket, std::span<const std::uint8_t> bytes);

/// The first socket that is ready; ECANCELED once `stop` is readable, ETIMEDOUT when the time is up.
Result<int> WaitForSockets(const std::vector<int>& sockets, SocketEvent event, int stop, int timeout_ms);
/// The same with every socket that is ready, in the order given.
Result<std::vector<int>> WaitForReadySockets(const std::vector<int>& sockets, SocketEvent event, int stop,
                                             int timeout_ms);

} // namespace platform
