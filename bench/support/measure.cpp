#include "support/measure.h"

#include "support/core/process.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace bench {

double Seconds(const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double BestSeconds(const Work& work, const Work& prepare)
{
    double best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        best = std::min(best, Seconds(work));
    }
    return best;
}

void Run(const std::vector<std::string>& command)
{
    if (const test::Outcome outcome = test::RunCommand(command); outcome.exit_code != 0)
        throw std::runtime_error(command.front() + ": " + outcome.output);
}

void MakeAssortedFiles(const std::string& folder, unsigned count)
{
    const char* const extensions[] = {".txt", ".pdf", ".odt", ".mp3", ".zip", ".cpp", ""};
    for (unsigned i = 0; i < count; ++i) {
        const unsigned scattered = i * 2654435761U;
        test::WriteFile(folder + "/file-" + std::to_string(scattered) + extensions[i % std::size(extensions)],
                        std::string(scattered % 97, 'x'));
    }
}

} // namespace bench
