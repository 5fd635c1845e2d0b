#pragma once

#include "keys/server/protocol.h"
#include "passwords/database/records.h"

namespace velkarn::key_server {

struct RequestHooks {
    /// Tells the user that a file's key is not what its alternatives give. The request waits, and then goes
    /// on.
    std::function<void()> report_forgery;
    /// Asked between the slow steps; true ends the request.
    std::function<bool()> stopping;
};

/// The reply to one message of a client; kRefusal for anything that fails.
SecretBytes AnswerRequest(const passwords::KeyDatabase& database, ByteView message,
                          const Handshake& handshake, const RequestHooks& hooks = {});

} // namespace velkarn::key_server
