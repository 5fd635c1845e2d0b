#include "support/core/process.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test {
namespace {

constexpr int kKilledBySignal = 128;
constexpr int kLongestRunSeconds = 240;

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(variables,
                      [&](const std::string& variable) { return variable.starts_with(name + '='); });
        if (name != change)
            variables.push_back(change);
    }
    return variables;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int OpenPseudoTerminal()
{
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
        throw std::runtime_error("Cannot open a pseudo-terminal");
    return terminal;
}

} // namespace

Process::Process(const std::vector<std::string>& command, const Launch& launch)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (launch.terminal) {
        terminal_ = OpenPseudoTerminal();
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, ptsname(terminal_), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    } else {
        WriteFile(folder_ / "output", "");
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder_ / "output").c_str(),
                                         O_WRONLY | O_APPEND, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (!launch.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());

    sigset_t all_signals;
    sigfillset(&all_signals);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &all_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

    const auto environment = ChangedEnvironment(launch.environment);
    const int error = posix_spawnp(&pid_, command.at(0).c_str(), &actions, &attributes,
                                   Pointers(command).data(), Pointers(environment).data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("Cannot start " + command[0]);
}

Process::~Process()
{
    if (running()) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0)
        close(terminal_);
}

bool Process::running()
{
    int status = 0;
    if (!exit_code_ && waitpid(pid_, &status, WNOHANG) == pid_)
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBySignal + WTERMSIG(status);
    return !exit_code_;
}

void Process::signal(int number)
{
    if (running())
        kill(pid_, number);
}

std::string Process::output()
{
    if (terminal_ < 0)
        return ReadFile(folder_ / "output");
    char buffer[4096];
    for (ssize_t count; (count = read(terminal_, buffer, sizeof buffer)) > 0;)
        terminal_output_.append(buffer, static_cast<std::size_t>(count));
    return terminal_output_;
}

void Process::answer(std::string_view prompt, std::string_view line)
{
    const auto asked = [&] { return output().find(prompt, answered_) != std::string::npos; };
    if (!Eventually([&] { return asked() || !running(); }) || !asked())
        throw std::runtime_error("The program never asked \"" + std::string(prompt) + "\":\n" + output());
    answered_ = terminal_output_.size();
    const std::string typed = std::string(line) + '\n';
    if (write(terminal_, typed.data(), typed.size()) < 0)
        throw std::runtime_error("Cannot type on the terminal");
}

Outcome Process::wait()
{
    const auto ended = [&] {
        if (terminal_ >= 0)
            output(); // A full terminal would block the program.
        return !running();
    };
    if (!Eventually(ended, kLongestRunSeconds))
        throw std::runtime_error("The program does not end:\n" + output());
    return {*exit_code_, output()};
}

Outcome RunCommand(const std::vector<std::string>& command, const Launch& launch)
{
    return Process(command, launch).wait();
}

bool Eventually(const std::function<bool()>& condition, int limit_seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace test
