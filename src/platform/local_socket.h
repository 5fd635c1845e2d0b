#pragma once

#include "platform/descriptor.h"
#include "platform/file_types.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// Message sockets between the user's own programs; other users are never heard. Paths come from RuntimePath
/// and may be longer than a socket address. A wait that runs out is ETIMEDOUT; each descriptor can be polled
/// for input.
namespace platform {

/// As the kernel vouches for it.
struct Peer {
    int pid = 0;
    unsigned uid = 0;
};

/// A socket with a name, which goes when the socket does.
class BoundSocket {
public:
    BoundSocket(BoundSocket&&) noexcept = default;
    BoundSocket& operator=(BoundSocket&&) = delete;
    ~BoundSocket();

    int descriptor() const { return socket_.get(); }
    const std::string& path() const { return path_; }

protected:
    BoundSocket(Descriptor socket, std::string path);

private:
    Descriptor socket_;
    std::string path_;
    int creator_;
};

struct Datagram {
    std::vector<std::uint8_t> bytes;
    Peer sender;
};

class DatagramSocket : public BoundSocket {
public:
    /// Takes over a name whose owner has died; a live owner is EADDRINUSE.
    static Result<DatagramSocket> bind(const std::string& path);

    /// A message of more than `max_size` bytes is dropped and reported as EMSGSIZE.
    Result<Datagram> receive(std::size_t max_size, int timeout_ms = kForever) const;

private:
    using BoundSocket::BoundSocket;
};

/// ENOENT or ECONNREFUSED when nobody listens. The time-out is for a receiver whose queue is full.
Result<> SendDatagram(const std::string& path, std::span<const std::uint8_t> message, int timeout_ms = 0);

/// One end of a connection that keeps message boundaries. Messages are never empty.
class PacketSocket {
public:
    static Result<PacketSocket> connect(const std::string& path, int timeout_ms = kForever);

    int descriptor() const { return socket_.get(); }
    const Peer& peer() const { return peer_; }

    Result<> send(std::span<const std::uint8_t> message, int timeout_ms = kForever) const;
    /// The size of the message. EMSGSIZE when it did not fit; EPIPE when the other end has gone.
    Result<std::size_t> receive(std::span<std::uint8_t> buffer, int timeout_ms = kForever) const;

private:
    friend class PacketListener;
    static Result<PacketSocket> adopt(Descriptor connected);
    PacketSocket(Descriptor socket, Peer peer) : socket_(std::move(socket)), peer_(peer) {}

    Descriptor socket_;
    Peer peer_;
};

class PacketListener : public BoundSocket {
public:
    /// Takes over a name whose owner has died; a live owner is EADDRINUSE.
    static Result<PacketListener> listen(const std::string& path);

    Result<PacketSocket> accept(int timeout_ms = kForever) const;

private:
    using BoundSocket::BoundSocket;
};

/// The paths of the live sockets that RuntimePath names for `kind`. Those of dead processes are removed on
/// the way.
std::vector<std::string> FindSockets(std::string_view kind);

} // namespace platform
