#pragma once

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace test {

/// Runs a function in a copy of this process, which is killed if it still runs when the object goes.
class Forked {
public:
    static constexpr int kKilled = 128 + SIGKILL;
    static constexpr int kThrew = 99;

    explicit Forked(const std::function<int()>& body) : pid_(fork())
    {
        if (pid_ != 0)
            return;
        try {
            _exit(body());
        } catch (...) {
            _exit(kThrew);
        }
    }
    Forked(const Forked&) = delete;
    Forked& operator=(const Forked&) = delete;
    ~Forked() { kill(); }

    pid_t pid() const { return pid_; }

    /// What the function returned, or 128 plus the signal that ended it.
    int wait()
    {
        int status = 0;
        waitpid(std::exchange(pid_, 0), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void kill()
    {
        if (pid_ > 0 && ::kill(pid_, SIGKILL) == 0)
            wait();
    }

private:
    pid_t pid_;
};

} // namespace test
