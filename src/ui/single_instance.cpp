#include "ui/single_instance.h"

#include "base/check.h"
#include "platform/runtime_folder.h"
#include "suite/velkarn_error.h"
#include "ui/guard.h"
#include "ui/runner.h"

#include <QThread>

namespace velkarn {
namespace {

constexpr int kRetryMs = 50;
constexpr int kAttempts = 200;

std::string Scoped(std::string_view name, InstanceScope scope)
{
    return scope == InstanceScope::Session ? SessionName(name) : std::string(name);
}

} // namespace

std::string SessionName(std::string_view name)
{
    return std::string(name) + " on " + platform::SessionDisplay();
}

SingleInstance::SingleInstance(std::string_view lock_name, std::string_view message_name, InstanceScope scope)
    : lock_(Check(platform::NamedLock::open(Scoped(lock_name, scope)), u"SingleInstance : ")),
      message_name_(Scoped(message_name, scope))
{}

bool SingleInstance::Claim()
{
    const platform::Result<> locked = lock_.lock(0);
    if (locked.error() == ETIMEDOUT)
        return false;
    Check(locked, u"SingleInstance : ");
    watcher_.emplace(message_name_, [this](const platform::Datagram& message) {
        waiting_.push_back(xstring::from_native(std::string(message.bytes.begin(), message.bytes.end())));
        Deliver();
    });
    return true;
}

bool SingleInstance::ClaimOrHandOver(const xstring& argument)
{
    const std::string native = argument.native();
    const std::vector<std::uint8_t> payload(native.begin(), native.end());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (Claim())
            return true;
        if (platform::PostBroadcast(message_name_, payload, kRetryMs) > 0)
            return false;
        QThread::msleep(kRetryMs);
    }
    throw velkarn_error("UI.ERR_FIRST_COPY_SILENT");
}

void SingleInstance::OnHandOver(std::function<void(const xstring&)> handler)
{
    handler_ = std::move(handler);
    PostToGui(&context_, [this] { Deliver(); });
}

void SingleInstance::Deliver()
{
    if (handler_)
        for (const xstring& argument : std::exchange(waiting_, {}))
            RunGuarded([&] { handler_(argument); });
}

} // namespace velkarn
