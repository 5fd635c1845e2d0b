#include "platform/broadcast.h"

#include "platform/random.h"
#include "platform/runtime_folder.h"

#include <sys/stat.h>

namespace platform {
namespace {

/// Set on the file of a socket whose queue was full, where it needs no room and goes when the socket does.
constexpr mode_t kMissedMark = S_ISVTX;

std::string KindOf(std::string_view name)
{
    return "to-" + NameDigest(name);
}

} // namespace

std::size_t PostBroadcast(std::string_view name, std::span<const std::uint8_t> payload, int timeout_ms)
{
    if (payload.size() > kMaxBroadcastPayload)
        return 0;

    std::size_t reached = 0;
    for (const std::string& listener : FindSockets(KindOf(name))) {
        auto sent = SendDatagram(listener, payload, timeout_ms);
        if (sent.error() == ETIMEDOUT) {
            chmod(listener.c_str(), kPrivateFileMode | kMissedMark);
            // The listener may have drained its queue before the mark was there to be seen.
            sent = SendDatagram(listener, payload);
        }
        reached += sent ? 1 : 0;
    }
    return reached;
}

Result<BroadcastListener> BroadcastListener::open(std::string_view name)
{
    const std::string kind = KindOf(name);
    FindSockets(kind); // Sweeps away those of listeners that died.

    std::uint64_t own_number = 0;
    FillRandom(&own_number, sizeof own_number);
    const auto path = RuntimePath(kind, std::to_string(own_number));
    if (!path)
        return path.failure();
    auto socket = DatagramSocket::bind(*path);
    if (!socket)
        return socket.failure();
    return BroadcastListener(*std::move(socket));
}

std::optional<Datagram> BroadcastListener::receive(int timeout_ms) const
{
    auto message = socket_.receive(kMaxBroadcastPayload, timeout_ms);
    if (!message)
        return std::nullopt;
    return *std::move(message);
}

bool BroadcastListener::missed_some() const
{
    struct stat status = {};
    if (stat(socket_.path().c_str(), &status) != 0 || !(status.st_mode & kMissedMark))
        return false;
    chmod(socket_.path().c_str(), kPrivateFileMode);
    return true;
}

} // namespace platform
