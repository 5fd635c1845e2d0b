#include "platform/local_socket.h"

#include "platform/process.h"
#include "platform/runtime_folder.h"
#include "platform/system_call.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

Result<Descriptor> NewSocket(int type)
{
    return Own(Retry([&] { return socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }));
}

Descriptor OpenFolderOf(const std::string& path)
{
    return Descriptor(open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

/// Runs bind or connect. A path too long for an address is reached through a descriptor of its folder.
template <class Call>
Result<> WithAddress(Call call, int socket, std::string path)
{
    sockaddr_un address = {.sun_family = AF_UNIX};
    Descriptor folder;
    if (path.size() >= sizeof address.sun_path) {
        folder = OpenFolderOf(path);
        if (!folder)
            return LastFailure();
        path = "/proc/self/fd/" + std::to_string(folder.get()) + path.substr(path.rfind('/'));
        if (path.size() >= sizeof address.sun_path)
            return Failure{ENAMETOOLONG};
    }
    path.copy(address.sun_path, path.size());
    return DropValue(
        Retry([&] { return call(socket, reinterpret_cast<sockaddr*>(&address), sizeof address); }));
}

/// Keeps others from binding and removing sockets in a folder, so that nobody takes a new socket for a dead
/// one.
class FolderLock {
public:
    explicit FolderLock(const std::string& socket_path) : folder_(OpenFolderOf(socket_path))
    {
        (void)Retry([&] { return flock(folder_.get(), LOCK_EX); });
    }
    ~FolderLock() { flock(folder_.get(), LOCK_UN); }

private:
    Descriptor folder_;
};

bool IsDeadSocket(const std::string& path)
{
    struct stat status = {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    // A live socket of another type refuses with EPROTOTYPE, and never learns of the attempt.
    const auto probe = NewSocket(SOCK_STREAM);
    return probe && WithAddress(::connect, probe->get(), path).error() == ECONNREFUSED;
}

Result<> Bind(int socket, const std::string& path)
{
    const FolderLock lock(path);
    if (IsDeadSocket(path))
        unlink(path.c_str());
    return WithAddress(::bind, socket, path);
}

/// Makes a call on a non-blocking socket, waiting for `events` as long as it would block.
template <class Call>
auto WhenReady(int socket, short events, const Deadline& deadline, Call call)
{
    for (;;) {
        auto result = Retry(call);
        if (result.error() != EAGAIN)
            return result;
        if (const auto ready = WaitFor(socket, events, deadline); !ready)
            return decltype(result)(ready.failure());
    }
}

Result<> SendMessage(int socket, std::span<const std::uint8_t> message, int timeout_ms)
{
    return DropValue(WhenReady(socket, POLLOUT, Deadline(timeout_ms),
                               [&] { return ::send(socket, message.data(), message.size(), MSG_NOSIGNAL); }));
}

} // namespace

BoundSocket::BoundSocket(Descriptor socket, std::string path)
    : socket_(std::move(socket)), path_(std::move(path)), creator_(ProcessId())
{}

BoundSocket::~BoundSocket()
{
    if (socket_ && creator_ == ProcessId())
        unlink(path_.c_str());
}

Result<DatagramSocket> DatagramSocket::bind(const std::string& path)
{
    auto socket = NewSocket(SOCK_DGRAM);
    if (!socket)
        return socket.failure();
    const int on = 1;
    if (setsockopt(socket->get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
        return LastFailure();
    if (const auto bound = Bind(socket->get(), path); !bound)
        return bound.failure();
    return DatagramSocket(*std::move(socket), path);
}

Result<Datagram> DatagramSocket::receive(std::size_t max_size, int timeout_ms) const
{
    std::vector<std::uint8_t> bytes(max_size);
    for (const Deadline deadline(timeout_ms);;) {
        iovec part{bytes.data(), bytes.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr message = {
            .msg_iov = &part, .msg_iovlen = 1, .msg_control = control, .msg_controllen = sizeof control};
        const auto size = WhenReady(descriptor(), POLLIN, deadline,
                                    [&] { return recvmsg(descriptor(), &message, MSG_CMSG_CLOEXEC); });
        if (!size)
            return size.failure();

        const cmsghdr* header = CMSG_FIRSTHDR(&message);
        if (!header || header->cmsg_type != SCM_CREDENTIALS)
            continue;
        ucred sender = {};
        std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
        if (sender.uid != getuid())
            continue;
        if (message.msg_flags & MSG_TRUNC)
            return Failure{EMSGSIZE};
        bytes.resize(static_cast<std::size_t>(*size));
        return Datagram{std::move(bytes), {sender.pid, sender.uid}};
    }
}

Result<> SendDatagram(const std::string& path, std::span<const std::uint8_t> message, int timeout_ms)
{
    const auto socket = NewSocket(SOCK_DGRAM);
    if (!socket)
        return socket.failure();
    if (const auto connected = WithAddress(::connect, socket->get(), path); !connected)
        return connected;
    return SendMessage(socket->get(), message, timeout_ms);
}

Result<PacketSocket> PacketSocket::connect(const std::string& path, int timeout_ms)
{
    auto socket = NewSocket(SOCK_SEQPACKET);
    if (!socket)
        return socket.failure();
    for (Deadline deadline(timeout_ms);;) {
        const auto connected = WithAddress(::connect, socket->get(), path);
        if (connected)
            return adopt(*std::move(socket));
        if (connected.error() != EAGAIN)
            return connected.failure();
        if (!deadline.pause())
            return Failure{ETIMEDOUT};
    }
}

Result<PacketSocket> PacketSocket::adopt(Descriptor connected)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (getsockopt(connected.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return LastFailure();
    if (peer.uid != UserId())
        return Failure{EACCES};
    return PacketSocket(std::move(connected), {peer.pid, peer.uid});
}

Result<> PacketSocket::send(std::span<const std::uint8_t> message, int timeout_ms) const
{
    // The other end could not tell an empty message from a hang-up.
    if (message.empty())
        return Failure{EINVAL};
    return SendMessage(descriptor(), message, timeout_ms);
}

Result<std::size_t> PacketSocket::receive(std::span<std::uint8_t> buffer, int timeout_ms) const
{
    const auto size = WhenReady(descriptor(), POLLIN, Deadline(timeout_ms),
                                [&] { return recv(descriptor(), buffer.data(), buffer.size(), MSG_TRUNC); });
    if (size.error() == ECONNRESET || (size && *size == 0))
        return Failure{EPIPE};
    if (!size)
        return size.failure();
    if (static_cast<std::size_t>(*size) > buffer.size())
        return Failure{EMSGSIZE};
    return static_cast<std::size_t>(*size);
}

Result<PacketListener> PacketListener::listen(const std::string& path)
{
    auto socket = NewSocket(SOCK_SEQPACKET);
    if (!socket)
        return socket.failure();
    if (const auto bound = Bind(socket->get(), path); !bound)
        return bound.failure();
    PacketListener listener(*std::move(socket), path);
    if (::listen(listener.descriptor(), SOMAXCONN) != 0)
        return LastFailure();
    return listener;
}

Result<PacketSocket> PacketListener::accept(int timeout_ms) const
{
    for (const Deadline deadline(timeout_ms);;) {
        auto accepted = Own(WhenReady(descriptor(), POLLIN, deadline, [&] {
            return accept4(descriptor(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        }));
        if (!accepted)
            return accepted.failure();
        if (auto connection = PacketSocket::adopt(*std::move(accepted)))
            return connection;
    }
}

std::vector<std::string> FindSockets(std::string_view kind)
{
    const auto folder = RuntimeFolder();
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(folder ? opendir(folder->c_str()) : nullptr, closedir);
    if (!listing)
        return {};

    const std::string prefix = std::string(kind) + '.';
    std::vector<std::string> paths;
    while (const dirent* entry = readdir(listing.get())) {
        if (!std::string_view(entry->d_name).starts_with(prefix))
            continue;
        std::string path = *folder + '/' + entry->d_name;
        if (IsDeadSocket(path)) {
            const FolderLock lock(path);
            if (IsDeadSocket(path)) {
                unlink(path.c_str());
                continue;
            }
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace platform
