#include "passwords/server/authorizer.h"

#include "base/check.h"
#include "base/error.h"
#include "keys/random_bytes.h"
#include "platform/process.h"
#include "suite/folders.h"

#include <algorithm>

namespace velkarn::key_server {
namespace {

constexpr const char* kClientPrograms[] = {
    "Salvane", "Consolan", "VrWizard", "VelkarnBackup", "VelkarnBrowser", "Pellam",  "Perchel",
    "Dastrel", "Sorvik",   "FwCmd",    "FwPellam",      "FwShell",        "FwWizard"};

constexpr const char16_t* kCannotListen = u"Mailslot initialization failed.";

} // namespace

CClientAuthorizer::CClientAuthorizer(ServerContext context)
    : context_(std::move(context)), stop_(Check(platform::Wakeup::create(), kCannotListen)),
      mailslot_(Check(platform::DatagramSocket::bind(AuthorizerPath()), kCannotListen))
{
    thread_.start();
}

CClientAuthorizer::~CClientAuthorizer()
{
    stop_.set();
}

bool CClientAuthorizer::CheckClientProcess(int pid)
{
    const std::string path = platform::ExecutablePathOf(pid).value_or("");
    const std::string name = path.substr(path.rfind('/') + 1);
    return std::ranges::count(kClientPrograms, name) != 0 &&
           platform::RunsExecutable(pid, GetProgramDir().native() + name);
}

void CClientAuthorizer::Run()
{
    while (platform::WaitReadable({stop_.descriptor(), mailslot_.descriptor()}, platform::kForever)
               .value_or(0) == 1) {
        sessions_.remove_if([](const CKeyServerSession& session) { return !session.running(); });
        const auto request = mailslot_.receive(sizeof(Handshake::request), 0);
        try {
            if (request && request->bytes.size() == sizeof(Handshake::request))
                StartKeyServerSession(*request);
        } catch (const generic_error&) {
            // That client's wait runs out, and it asks its user.
        }
    }
}

void CClientAuthorizer::StartKeyServerSession(const platform::Datagram& request)
{
    Handshake handshake;
    std::ranges::copy(request.bytes, handshake.request.begin());
    if (handshake.ClientPid() != request.sender.pid || !CheckClientProcess(request.sender.pid))
        return;
    FillRandomBytes(handshake.answer);
    sessions_.emplace_back(handshake, context_, stop_.descriptor());
    (void)platform::SendDatagram(handshake.WindowPath(), handshake.answer);
}

} // namespace velkarn::key_server
