#include "platform/terminal.h"

#include "platform/system_call.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
/// The signal may go to another thread, and then interrupts no wait of ours.
constexpr int kSignalCheckMs = 100;

std::mutex prompt_mutex;
std::atomic<int> caught_signal = 0;

Descriptor OpenTerminal()
{
    return Descriptor(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
}

Result<> WriteText(int terminal, std::string_view text)
{
    while (!text.empty()) {
        const auto written = Retry([&] { return write(terminal, text.data(), text.size()); });
        if (!written)
            return written.failure();
        text.remove_prefix(static_cast<std::size_t>(*written));
    }
    return {};
}

/// Sets the echo for one question, and holds back the signals that end a program until the terminal is
/// restored.
class PromptMode {
public:
    PromptMode(int terminal, const termios& usual, Echo echo)
        : terminal_(terminal), usual_(usual), echo_(echo)
    {
        caught_signal = 0;
        struct sigaction hold_back = {};
        hold_back.sa_handler = [](int number) { caught_signal = number; };
        for (std::size_t index = 0; index < std::size(kEndingSignals); ++index) {
            sigaction(kEndingSignals[index], nullptr, &usual_actions_[index]);
            if (usual_actions_[index].sa_handler != SIG_IGN)
                sigaction(kEndingSignals[index], &hold_back, nullptr);
        }

        termios mode = usual;
        mode.c_lflag |= ICANON;
        mode.c_iflag |= ICRNL;
        if (echo == Echo::Off) {
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
            // The shell would turn the echo on again during a suspension.
            mode.c_cc[VSUSP] = _POSIX_VDISABLE;
        }
        result_ = DropValue(Retry([&] { return tcsetattr(terminal, TCSANOW, &mode); }));
    }

    ~PromptMode()
    {
        tcsetattr(terminal_, TCSANOW, &usual_);
        if (echo_ == Echo::Off)
            (void)WriteText(terminal_, "\n");
        for (std::size_t index = 0; index < std::size(kEndingSignals); ++index)
            sigaction(kEndingSignals[index], &usual_actions_[index], nullptr);
        if (caught_signal)
            raise(caught_signal);
    }

    Result<> result() const { return result_; }

private:
    int terminal_;
    termios usual_;
    Echo echo_;
    struct sigaction usual_actions_[std::size(kEndingSignals)] = {};
    Result<> result_;
};

Result<std::size_t> ReadLine(int terminal, std::span<char> line)
{
    for (std::size_t length = 0; !caught_signal;) {
        if (WaitFor(terminal, POLLIN, Deadline(kSignalCheckMs)).error() == ETIMEDOUT)
            continue;

        char letter = 0;
        const ssize_t count = read(terminal, &letter, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return LastFailure();
        if (count == 0)
            break;
        if (letter == '\n')
            return length <= line.size() ? Result<std::size_t>(length) : Failure{EMSGSIZE};
        // The rest of an overlong line is read too, or it would go to the shell.
        if (length < line.size())
            line[length] = letter;
        ++length;
    }
    return Failure{ECANCELED};
}

} // namespace

bool HasTerminal()
{
    return static_cast<bool>(OpenTerminal());
}

Result<std::size_t> ReadTerminalLine(std::string_view prompt, Echo echo, std::span<char> line)
{
    const std::scoped_lock one_at_a_time(prompt_mutex);
    const Descriptor terminal = OpenTerminal();
    termios usual = {};
    if (!terminal || tcgetattr(terminal.get(), &usual) != 0)
        return Failure{ENXIO};

    const PromptMode mode(terminal.get(), usual, echo);
    if (const auto shown = mode.result() ? WriteText(terminal.get(), prompt) : mode.result(); !shown)
        return shown.failure();
    const auto length = ReadLine(terminal.get(), line);
    if (!length && !line.empty())
        explicit_bzero(line.data(), line.size());
    return length;
}

Result<> WriteTerminal(std::string_view text)
{
    const Descriptor terminal = OpenTerminal();
    if (!terminal)
        return Failure{ENXIO};
    return WriteText(terminal.get(), text);
}

} // namespace platform
