#pragma once

#include "support/core/files.h"

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

struct Outcome {
    int exit_code;      ///< 128 plus the signal for a process that was killed.
    std::string output; ///< Standard output and standard error together.
};

struct Launch {
    std::string folder;                   ///< The current folder; the test's own when empty.
    std::vector<std::string> environment; ///< "NAME=value" sets a variable, "NAME" removes it.
    bool terminal = false;                ///< On a pseudo-terminal; otherwise there is nobody to ask.
};

/// A child process in a session of its own. It is killed if it still runs when the object goes.
class Process {
public:
    /// `command[0]` is a path, or a name on PATH.
    explicit Process(const std::vector<std::string>& command, const Launch& launch = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    void signal(int number = SIGKILL);
    /// What it has printed so far.
    std::string output();
    /// Waits for `prompt` to appear after the last answered one, then types a line on the terminal.
    void answer(std::string_view prompt, std::string_view line);
    Outcome wait();

private:
    TempDir folder_;
    pid_t pid_ = -1;
    int terminal_ = -1;
    std::string terminal_output_;
    std::size_t answered_ = 0;
    std::optional<int> exit_code_;
};

Outcome RunCommand(const std::vector<std::string>& command, const Launch& launch = {});

/// Polls until the condition holds. The limit is generous, and only there to end a test that has failed.
[[nodiscard]] bool Eventually(const std::function<bool()>& condition, int limit_seconds = 60);

} // namespace test
