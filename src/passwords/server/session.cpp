#include "passwords/server/session.h"

#include "base/check.h"

namespace velkarn::key_server {

CKeyServerSession::CKeyServerSession(const Handshake& handshake, const ServerContext& context, int stop)
    : handshake_(handshake), context_(context), stop_(stop),
      listener_(Check(platform::PacketListener::listen(handshake.PipePath()), u"CreateNamedPipe failed."))
{
    thread_.start();
}

bool CKeyServerSession::WaitFor(int descriptor, int timeout_ms) const
{
    return platform::WaitReadable({stop_, descriptor}, timeout_ms).value_or(0) == 1;
}

std::optional<platform::PacketSocket> CKeyServerSession::AcceptClient()
{
    // Anybody of this user may find the pipe's name; only the process that was checked is served.
    while (WaitFor(listener_->descriptor(), kConnectTimeoutMs)) {
        auto client = listener_->accept(0);
        if (client && client->peer().pid == handshake_.ClientPid())
            return std::move(*client);
    }
    return std::nullopt;
}

void CKeyServerSession::Run()
{
    const std::optional<platform::PacketSocket> pipe = AcceptClient();
    listener_.reset();

    SecretBytes buffer(kMaxMessageSize);
    while (pipe && WaitFor(pipe->descriptor(), platform::kForever)) {
        const auto size = pipe->receive(buffer, 0);
        if (!size)
            return;
        const std::shared_ptr<const passwords::KeyDatabase> database = context_.database();
        const RequestHooks hooks{context_.report_forgery,
                                 [this] { return bool(platform::WaitReadable({stop_}, 0)); },
                                 [&](std::span<const passwords::KEY_ELEMENT> items) {
                                     if (context_.keep)
                                         context_.keep(*database, items);
                                 }};
        const SecretBytes reply = AnswerRequest(*database, ByteView(buffer).first(*size), handshake_, hooks);
        if (!pipe->send(reply, kConnectTimeoutMs))
            return;
    }
}

} // namespace velkarn::key_server
