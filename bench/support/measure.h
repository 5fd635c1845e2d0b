#pragma once

#include <functional>
#include <string>
#include <sys/time.h>
#include <vector>

namespace bench {

/// A figure is the best of this many runs, since other work on the machine only ever adds time.
inline constexpr int kRounds = 3;

using Work = std::function<void()>;

/// One run, by the clock on the wall.
double Seconds(const Work& work);
double Seconds(const timeval& time);
/// The best of kRounds runs. `prepare` comes before each, and is not timed.
double BestSeconds(
    const Work& work, const Work& prepare = [] {});

/// Throws, with what the command printed, if it fails.
void Run(const std::vector<std::string>& command);

/// Small files of several types, whose names and sizes are in no order.
void MakeAssortedFiles(const std::string& folder, unsigned count);

} // namespace bench
