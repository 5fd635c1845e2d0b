#include "platform/thread_priority.h"

#include <linux/ioprio.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void LowerThreadPriority()
{
    constexpr int kNicest = 19;
    const pid_t self = gettid();
    setpriority(PRIO_PROCESS, static_cast<id_t>(self), kNicest);
    syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, self, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0));
}

} // namespace platform
