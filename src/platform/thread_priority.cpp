#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void LowerThreadPriority()
{
    constexpr int kNicest = 19;
    const pid_t self = gettid();
    setpriority(PRIO_PROCESS, static_cast<id_t>(self), kNicest);
    // Spelled out, because some versions of <linux/ioprio.h> do not compile as C++.
    constexpr int kOneThread = 1;
    constexpr int kIdleClass = 3 << 13;
    syscall(SYS_ioprio_set, kOneThread, self, kIdleClass);
}

} // namespace platform
