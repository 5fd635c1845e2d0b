#include "platform/process.h"

#include "platform/system_call.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

constexpr int kSignalExitBase = 128;
/// For a child whose exit code somebody else has collected.
constexpr int kUnknownExitCode = 255;

Result<int> Spawn(const std::string& program, const std::vector<std::string>& arguments,
                  const SpawnOptions& options, short flags)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != argument.npos)
            return Failure{EINVAL};
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.quiet || flags & POSIX_SPAWN_SETSID)
        for (const int output : {STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, output, "/dev/null", O_WRONLY, 0);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    // Libraries, and whoever started us, may have left descriptors that are not close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error)
        return Failure{error};
    return pid;
}

} // namespace

Result<Child> Child::spawn(const std::string& program, const std::vector<std::string>& arguments,
                           const SpawnOptions& options)
{
    const auto pid = Spawn(program, arguments, options, options.own_session ? POSIX_SPAWN_SETSID : 0);
    if (!pid)
        return pid.failure();
    return Child(*pid);
}

Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, 0)), exit_code_(other.exit_code_) {}

Child::~Child()
{
    if (pid_ == 0 || wait(0))
        return;
    try {
        std::thread([pid = pid_] { (void)Retry([&] { return waitpid(pid, nullptr, 0); }); }).detach();
    } catch (const std::system_error&) {
        // With no thread to spare, the zombie stays until we end.
    }
}

std::optional<int> Child::wait(int timeout_ms)
{
    for (Deadline deadline(timeout_ms); !exit_code_;) {
        int status = 0;
        const auto ended = Retry([&] { return waitpid(pid_, &status, timeout_ms < 0 ? 0 : WNOHANG); });
        if (!ended)
            exit_code_ = kUnknownExitCode;
        else if (*ended != 0)
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
        else if (!deadline.pause())
            break;
    }
    return exit_code_;
}

Result<> SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const SpawnOptions& options)
{
    const auto pid = Spawn(program, arguments, options, POSIX_SPAWN_SETSID);
    if (!pid)
        return pid.failure();
    const Child reaped_when_it_ends(*pid);
    return {};
}

Result<std::string> FindProgram(const std::string& name)
{
    if (name.find('/') != name.npos) {
        if (IsExecutable(name))
            return name;
        return Failure{ENOENT};
    }

    std::string folders = Environment("PATH");
    if (folders.empty())
        folders = "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& folder : AbsolutePathsIn(folders))
        if (std::string path = folder + '/' + name; IsExecutable(path))
            return path;
    return Failure{ENOENT};
}

} // namespace platform
