#pragma once

#include "base/error.h"
#include "base/mutex.h"

#include <mutex>

namespace velkarn::shredding_queue {

/// Held from choosing a free name until the object carries it.
inline constexpr char16_t kRenamerMutex[] = u"SHREDDER_RENAMER_MUTEX";
/// Whoever holds it keeps the Shredder program at its next pause point.
inline constexpr char16_t kPauserMutex[] = u"SHREDDER_PAUSER_MUTEX";
/// Peek and then Pop is safe for one consumer only.
inline constexpr char16_t kConsumerMutex[] = u"SHREDDER_CONSUMER_MUTEX";

using Claim = std::unique_lock<dori::mutex>;

/// Throws app_error with `complaint` when the mutex stays taken for half a minute.
[[nodiscard]] inline Claim ClaimMutex(dori::mutex& mutex, const char16_t* complaint)
{
    constexpr int kTimeoutMs = 30'000;
    if (!mutex.wait(kTimeoutMs))
        throw app_error(complaint);
    return Claim(mutex, std::adopt_lock);
}

} // namespace velkarn::shredding_queue
