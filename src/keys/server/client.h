#pragma once

#include "keys/server/protocol.h"
#include "platform/local_socket.h"

#include <mutex>

namespace velkarn::key_server {

/// Whether some program holds the server's mutex. Asking never turns a starting server away.
bool IsCellarinRunning();

/// Fetches keys from the key server. No request throws: each fills the record and answers with the key's kind
/// bits, or answers a key_answer failure. A reply is awaited without limit, as the server may be showing a
/// box.
class Client {
public:
    /// Only a process of this user that runs `server_executable` is believed.
    explicit Client(xstring server_executable) : server_executable_(std::move(server_executable)) {}

    /// Fails with kServerUnreachable or kServerRefused.
    std::uint8_t MatchKey(KeyBlockRecord& record);
    /// Also fails with kMayNotCreate.
    std::uint8_t FetchKeyByReference(KeyBlockRecord& record, const ItemReference& reference);
    /// Fails with plain kFailed. A key that may not create is no failure: the caller tests the record's
    /// rights.
    std::uint8_t FetchKeyByName(KeyBlockRecord& record, const xstring& name);

private:
    std::uint8_t Request(const KeyServerRequest& request, KeyBlockRecord& record);
    bool IsCellarinConnected();
    void ConnectCellarin();
    SecretBytes CellarinTransact(ByteView request);

    const xstring server_executable_;
    std::mutex mutex_;
    Handshake handshake_;
    std::optional<platform::PacketSocket> pipe_;
};

/// The client that trusts Cellarin in our own program folder.
Client& ProgramClient();

inline std::uint8_t CellarinFetchKeyByName(KeyBlockRecord& record, const xstring& name)
{
    return ProgramClient().FetchKeyByName(record, name);
}

} // namespace velkarn::key_server
