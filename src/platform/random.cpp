#include "platform/random.h"

#include "platform/system_call.h"

#include <cstdio>
#include <cstdlib>
#include <sys/random.h>

namespace platform {

void FillRandom(void* buffer, std::size_t count)
{
    for (std::size_t done = 0; done < count;) {
        const auto got =
            detail::Retry([&] { return getrandom(static_cast<char*>(buffer) + done, count - done, 0); });
        if (!got) {
            std::perror("The system gives no random numbers");
            std::abort();
        }
        done += static_cast<std::size_t>(*got);
    }
}

} // namespace platform
