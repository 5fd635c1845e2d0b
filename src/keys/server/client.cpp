#include "keys/server/client.h"

#include "base/check.h"
#include "base/error.h"
#include "base/path.h"
#include "base/system.h"
#include "keys/server/database_location.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "suite/folders.h"
#include "suite/shred_decision.h"

#include <algorithm>

namespace velkarn::key_server {
namespace {

constexpr std::uint8_t kNameMayNotCreate = key_answer::kMayNotCreate & ~key_answer::kFailed;

} // namespace

bool IsCellarinRunning()
{
    // It does not serve itself, so its own key dialog must not offer its keys.
    if (GetFileName(GetProgramPath()) == kServerProgram)
        return false;
    const auto lock = platform::NamedLock::open(kServerMutex);
    return lock && lock->is_held();
}

Client& ProgramClient()
{
    static Client client(GetProgramDir() + kServerProgram);
    return client;
}

std::uint8_t Client::MatchKey(KeyBlockRecord& record)
{
    return Request(
        {.code = RequestCode::Match, .parameters = record.parameters, .stored_block = record.stored_block},
        record);
}

std::uint8_t Client::FetchKeyByReference(KeyBlockRecord& record, const ItemReference& reference)
{
    return Request(
        {.code = RequestCode::FetchByReference, .parameters = record.parameters, .reference = reference},
        record);
}

std::uint8_t Client::FetchKeyByName(KeyBlockRecord& record, const xstring& name)
{
    const std::uint8_t answer =
        Request({.code = RequestCode::FetchByName, .parameters = record.parameters, .name = name}, record);
    if (answer == key_answer::kMayNotCreate)
        return kNameMayNotCreate;
    return answer & key_answer::kFailed ? key_answer::kFailed : answer;
}

std::uint8_t Client::Request(const KeyServerRequest& request, KeyBlockRecord& record)
{
    const std::scoped_lock lock(mutex_);
    const std::optional<SecretBytes> message = request.Serialize();
    if (!message || !IsCellarinRunning())
        return key_answer::kServerUnreachable;

    KeyServerReply reply;
    try {
        if (!IsCellarinConnected())
            ConnectCellarin();
        const SecretBytes received = CellarinTransact(*message);
        // No key has used this session's mask yet, so the session can serve the next request.
        if (!received.empty() && received.front() == kRefusal[0])
            return key_answer::kServerRefused;
        pipe_.reset();
        reply = KeyServerReply::Parse(received, request, handshake_);
    } catch (const generic_error&) {
        pipe_.reset();
        return key_answer::kServerUnreachable;
    }

    SpareKeyFile(passwords::LocateKeyDatabase().path);
    record.rights = reply.rights;
    if (request.code != RequestCode::Match) {
        if (!(reply.rights & key_rights::kCreate))
            return key_answer::kMayNotCreate;
        record.stored_block = std::move(reply.stored_block);
    }
    record.key = std::move(reply.key);
    record.kind = reply.kind;
    return reply.kind;
}

bool Client::IsCellarinConnected()
{
    // The server never speaks unasked, so a pipe with input has been closed.
    if (pipe_ && platform::WaitReadable({pipe_->descriptor()}, 0))
        pipe_.reset();
    return pipe_.has_value();
}

void Client::ConnectCellarin()
{
    handshake_ = Handshake::Start();
    const auto window =
        Check(platform::DatagramSocket::bind(handshake_.WindowPath()), u"Unable to communicate.");
    Check(platform::SendDatagram(AuthorizerPath(), handshake_.request, kHandshakeTimeoutMs),
          u"Error writing to mailslot.");

    platform::Datagram answer =
        Check(window.receive(handshake_.answer.size(), kHandshakeTimeoutMs), u"Unable to communicate.");
    if (answer.bytes.size() != handshake_.answer.size())
        throw app_error("Unable to communicate.");
    std::ranges::copy(answer.bytes, handshake_.answer.begin());
    Wipe(answer.bytes);

    auto pipe = Check(platform::PacketSocket::connect(handshake_.PipePath(), kConnectTimeoutMs),
                      u"Failed to open pipe.");
    // Whoever answers here chooses the key of a new file.
    const platform::Peer& server = pipe.peer();
    if (server.uid != platform::UserId() ||
        !platform::RunsExecutable(server.pid, server_executable_.native()))
        throw app_error("The key server is not Cellarin.");
    pipe_.emplace(std::move(pipe));
}

SecretBytes Client::CellarinTransact(ByteView request)
{
    Check(pipe_->send(request), u"Pipe write error.");
    SecretBytes reply(kMaxMessageSize);
    reply.resize(Check(pipe_->receive(reply), u"Pipe read error."));
    return reply;
}

} // namespace velkarn::key_server
