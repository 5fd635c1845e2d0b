#pragma once

#include "platform/descriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SpawnOptions {
    std::string folder; ///< The child's current folder; ours when empty.
    /// Discard its output in place of sharing ours. A detached program always does.
    bool quiet = false;
    bool own_session = false; ///< In a session of its own, so that it outlives us and our terminal.
};

/// A program that we started. Dropping the object lets it run on, and leaves no zombie.
class Child {
public:
    /// `program` is a path, and `arguments` follow argv[0]; no shell is involved. The child reads no input. A
    /// program that cannot be started is a failure here.
    static Result<Child> spawn(const std::string& program, const std::vector<std::string>& arguments,
                               const SpawnOptions& options = {});

    Child(Child&& other) noexcept;
    Child& operator=(Child&&) = delete;
    ~Child();

    int pid() const { return pid_; }
    /// The exit code, or 128 plus the signal that ended it; nothing while it still runs.
    std::optional<int> wait(int timeout_ms = kForever);

private:
    friend Result<> SpawnDetached(const std::string&, const std::vector<std::string>&, const SpawnOptions&);
    explicit Child(int pid) : pid_(pid) {}

    int pid_;
    std::optional<int> exit_code_;
};

/// Starts a program in a session of its own, so that it outlives us and our terminal. It gets standard
/// streams of its own: had it ours, whoever reads our output through a pipe (a script, a cron job) would wait
/// for it as well.
Result<> SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const SpawnOptions& options = {});

/// The absolute path of a program on PATH. A name with a "/" is only checked.
Result<std::string> FindProgram(const std::string& name);

int ProcessId();
unsigned UserId();
Result<std::string> OwnExecutablePath();
Result<std::string> ExecutablePathOf(int pid);
/// Whether the process runs this very file, by device and inode.
bool RunsExecutable(int pid, const std::string& path);

/// The variable's value; empty when it is not set.
std::string Environment(const char* name);
/// Whether the environment names an X11 or Wayland display.
bool HasDisplay();

void DisableCoreDumps();
/// How often the calling thread has given up its processor to wait: for a disk, a lock that sleeps, or an
/// event.
std::uint64_t CountThreadWaits();
/// Lets the process hold as many descriptors as it may, up to a bound: walks that keep a folder open for each
/// level of a deep tree would otherwise stop at the usual 1,024.
void RaiseDescriptorLimit();
/// How many descriptors the process may hold open now.
std::size_t DescriptorLimit();
/// Blanks one of main's arguments from `offset` on, so that the process list no longer shows it.
void OverwriteArgument(char* argument, std::size_t offset = 0);

/// From the first call on, SIGTERM, SIGHUP and SIGINT no longer end the process but make this descriptor
/// readable.
Result<int> WatchTerminationSignals();

} // namespace platform
