#include "platform/io_faults.h"

#include <csignal>
#include <mutex>

namespace platform {
namespace {

std::atomic<const std::function<int(Io)>*> armed_hook = nullptr;
std::mutex hook_mutex;
// Starts as true on purpose. When all of a program's thread-local data starts as zero, mold 1.10 can place
// the read-only segment where the loader refuses it.
thread_local bool outside_hook = true;
std::atomic<bool> unnamed_files_withheld = false;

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

NoUnnamedFiles::NoUnnamedFiles()
{
    unnamed_files_withheld = true;
}

NoUnnamedFiles::~NoUnnamedFiles()
{
    unnamed_files_withheld = false;
}

bool UnnamedFilesWithheld()
{
    return unnamed_files_withheld.load(std::memory_order_relaxed);
}

Result<> PermitIo(Io kind)
{
    if (!armed_hook.load(std::memory_order_relaxed) || !outside_hook) [[likely]]
        return {};

    const std::scoped_lock guard(hook_mutex);
    const auto* hook = armed_hook.load();
    if (!hook)
        return {};

    struct Inside {
        Inside() { outside_hook = false; }
        ~Inside() { outside_hook = true; }
    } inside;
    return Failure{(*hook)(kind)};
}

} // namespace platform
