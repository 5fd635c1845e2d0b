#pragma once

#include "base/xstring.h"

#include <functional>

namespace velkarn {

/// Stands for the number of passes in the user's settings.
inline constexpr unsigned kDefaultPasses = 0;
inline constexpr unsigned kMaxPasses = 9;

/// How the failures of an object are shown. It travels with the object through the queues.
enum class ShredReport {
    Silent,
    Print, ///< On standard output.
    Ask,   ///< Through the prompts, with the choice to stop.
};

/// Hears which object is in hand and how much of it is done, from 0 to 1. Throwing user_abort stops the run
/// and gives every waiting object its name back.
using ShredObserver = std::function<void(const xstring& name, double done)>;

} // namespace velkarn
