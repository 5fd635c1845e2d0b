#pragma once

#include "passwords/server/session.h"

#include <list>

namespace velkarn::key_server {

/// The key server's front door: it gives a session to each of the suite's own programs that asks, and no
/// answer to anybody else. It listens from its construction until its end, which also ends the sessions.
class CClientAuthorizer {
public:
    explicit CClientAuthorizer(ServerContext context);
    ~CClientAuthorizer();

private:
    /// Whether the process runs one of the client programs, from the very file in our own program folder.
    static bool CheckClientProcess(int pid);

    void Run();
    void StartKeyServerSession(const platform::Datagram& request);

    const ServerContext context_;
    const platform::Wakeup stop_;
    const platform::DatagramSocket mailslot_;
    std::list<CKeyServerSession> sessions_;
    function_thread thread_{[this](thread&) { Run(); }};
};

} // namespace velkarn::key_server
