#include "platform/io_faults.h"

#include <csignal>
#include <mutex>

namespace platform {
namespace {

std::atomic<const std::function<int(Io)>*> armed_hook = nullptr;
std::mutex hook_mutex;
thread_local bool inside_hook = false;

} // namespace

IoHook::IoHook(std::function<int(Io)> before) : before_(std::move(before))
{
    armed_hook = &before_;
}

IoHook::~IoHook()
{
    const std::scoped_lock guard(hook_mutex);
    armed_hook = nullptr;
}

IoFault::IoFault(Io kinds, std::uint64_t nth, FaultEffect effect, int error)
    : nth_(nth), hook_([=, this](Io kind) {
          if ((kind | kinds) != kinds || ++calls_ < nth)
              return 0;
          if (effect == FaultEffect::Kill)
              std::raise(SIGKILL);
          return calls_ == nth || effect == FaultEffect::FailFromThenOn ? error : 0;
      })
{}

Result<> PermitIo(Io kind)
{
    if (!armed_hook.load(std::memory_order_relaxed) || inside_hook) [[likely]]
        return {};

    const std::scoped_lock guard(hook_mutex);
    const auto* hook = armed_hook.load();
    if (!hook)
        return {};

    struct Inside {
        Inside() { inside_hook = true; }
        ~Inside() { inside_hook = false; }
    } inside;
    return Failure{(*hook)(kind)};
}

} // namespace platform
