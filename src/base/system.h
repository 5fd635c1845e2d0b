#pragma once

#include "base/error.h"
#include "base/xstring.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Child;
}

namespace dori {

/// Starts a program by its path, without a shell, and does not wait. False when it cannot be started.
bool RunProgram(const xstring& program, const std::vector<xstring>& arguments = {});
/// Returns the exit code; throws when the program cannot be started.
int RunProgramAndWait(const xstring& program, const std::vector<xstring>& arguments = {});

/// Percent-escapes "%", the blank and <>[\]^`{|}" in place.
void EscapeUrl(xstring& url);
/// Escapes the address and hands it to the desktop. False when the desktop could not open it.
bool OpenUrl(xstring url);
/// Opens a file or a folder in the program that the desktop has for it. False when the desktop has no opener
/// or no program for it, or that program failed at once. Waits a few seconds at most for that verdict.
bool OpenDocument(const xstring& path);
/// The same, throwing the reason after `prefix`. What the program meets later is not known here.
void OpenDocumentOrThrow(const xstring& path, const xstring& prefix);

/// The same without waiting: the desktop's opener at work on a file or folder, asked in turn for its verdict.
class DesktopOpening {
public:
    /// Throws, after `prefix`, why the desktop cannot be asked.
    DesktopOpening(const xstring& path, const xstring& prefix);
    DesktopOpening(DesktopOpening&&) noexcept;
    DesktopOpening& operator=(DesktopOpening&&) = delete;
    ~DesktopOpening();

    /// Whether the verdict is in: the opener has ended, or is still busy after the few seconds that a failure
    /// takes, which counts as opened. `failure` then holds why it did not open the path, after the prefix.
    bool Decided();
    const std::optional<win_error>& failure() const { return failure_; }

private:
    std::unique_ptr<platform::Child> opener_;
    std::chrono::steady_clock::time_point started_;
    xstring prefix_;
    std::optional<win_error> failure_;
};

/// The running program's own file.
xstring GetProgramPath();
/// Root with neither HOME nor XDG_CONFIG_HOME: a service.
bool IsSystemAccount();

struct ProgramVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    unsigned revision = 0;
};

ProgramVersion GetProgramVersion();
/// "7.0", "7.1.3" or "7.1.3b".
xstring FormatVersion(const ProgramVersion& version);

} // namespace dori
