#include "base/file_time.h"

#include <ctime>

namespace dori {

platform::Timestamp CurrentTime()
{
    std::timespec now = {};
    std::timespec_get(&now, TIME_UTC);
    return {now.tv_sec, static_cast<std::uint32_t>(now.tv_nsec)};
}

} // namespace dori
