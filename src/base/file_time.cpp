#include "base/file_time.h"

#include <ctime>
#include <limits>

namespace dori {
namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr std::int64_t kStepsPerSecond = 10'000'000;
constexpr std::uint32_t kNanosecondsPerStep = 100;
constexpr std::int64_t kLastFileTime = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFirstSecond = -kSecondsFrom1601To1970;
constexpr std::int64_t kLastSecond = kLastFileTime / kStepsPerSecond - kSecondsFrom1601To1970 - 1;

} // namespace

platform::Timestamp CurrentTime()
{
    std::timespec now = {};
    std::timespec_get(&now, TIME_UTC);
    return {now.tv_sec, static_cast<std::uint32_t>(now.tv_nsec)};
}

platform::Timestamp FileTimeToTimestamp(FILETIME time)
{
    return {static_cast<std::int64_t>(time / kStepsPerSecond) - kSecondsFrom1601To1970,
            static_cast<std::uint32_t>(time % kStepsPerSecond) * kNanosecondsPerStep};
}

FILETIME TimestampToFileTime(platform::Timestamp time)
{
    if (time.seconds < kFirstSecond)
        return 0;
    if (time.seconds > kLastSecond)
        return kLastFileTime;
    return static_cast<FILETIME>(time.seconds + kSecondsFrom1601To1970) * kStepsPerSecond +
           time.nanoseconds / kNanosecondsPerStep;
}

} // namespace dori
