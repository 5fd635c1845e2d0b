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
    /// Called with the items that a new key is made of, before it is handed out; throws when they cannot be
    /// kept, and the request is then refused.
    std::function<void(std::span<const passwords::KEY_ELEMENT> items)> keep;
};

/// The reply to one message of a client; kRefusal for anything that fails.
SecretBytes AnswerRequest(const passwords::KeyDatabase& database, ByteView message,
                          const Handshake& handshake, const RequestHooks& hooks = {});

} // namespace velkarn::key_server
