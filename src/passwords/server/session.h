#pragma once

#include "base/thread.h"
#include "passwords/server/key_requests.h"
#include "platform/local_socket.h"

#include <memory>

namespace velkarn::key_server {

/// What the server needs of its program. Its threads call all of these.
struct ServerContext {
    std::function<std::shared_ptr<const passwords::KeyDatabase>()> database;
    std::function<void()> report_forgery;
    /// Puts the items, as `database` has them, into the stored file, unless it holds them already. Throws
    /// when it cannot.
    std::function<void(const passwords::KeyDatabase& database, std::span<const passwords::KEY_ELEMENT> items)>
        keep;
};

/// The private pipe of one authorised client, and the thread that answers on it until the client goes.
class CKeyServerSession {
public:
    /// The pipe exists when this returns. `stop` becomes readable when the server is to end.
    CKeyServerSession(const Handshake& handshake, const ServerContext& context, int stop);

    bool running() const { return thread_.running(); }

private:
    void Run();
    std::optional<platform::PacketSocket> AcceptClient();
    bool WaitFor(int descriptor, int timeout_ms) const;

    const Handshake handshake_;
    const ServerContext& context_;
    const int stop_;
    std::optional<platform::PacketListener> listener_;
    function_thread thread_{[this](thread&) { Run(); }};
};

} // namespace velkarn::key_server
