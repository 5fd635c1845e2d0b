#include "e2e/desktop/desktop.h"

#include <stdexcept>

namespace test {
namespace {

constexpr int kSecondsBetweenTries = 2;

void Require(const std::function<bool()>& condition, const std::string& what)
{
    if (!Eventually(condition))
        throw std::runtime_error("Waited in vain for " + what);
}

} // namespace

Desktop::Desktop()
    : server_({"sh", "-c", "exec Xvfb -displayfd 1 -noreset -screen 0 1280x800x24 2>/dev/null"})
{
    Require([&] { return server_.output().ends_with('\n'); }, "the X server");
    display_ = ":" + std::to_string(std::stoi(server_.output()));
    launch_.environment = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"};
    // The window manager may miss a window that comes while it is still starting.
    const TempDir signal;
    processes_.emplace_back(std::vector<std::string>{"openbox", "--startup", "touch " + signal / "ready"},
                            launch_);
    Require([&] { return Exists(signal / "ready"); }, "the window manager");
}

Desktop::~Desktop()
{
    processes_.clear();
    if (server_.running())
        server_.signal(SIGTERM); // So that it removes its socket.
    server_.wait();
}

void Desktop::KillServer()
{
    server_.signal(SIGKILL);
    server_.wait();
    RunCommand(
        {"rm", "-f", "/tmp/.X11-unix/X" + display_.substr(1), "/tmp/.X" + display_.substr(1) + "-lock"});
}

Process& Desktop::Start(const std::string& program, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), ProgramPath(program));
    return Run(std::move(arguments));
}

Process& Desktop::Run(std::vector<std::string> command, bool terminal)
{
    Launch launch = launch_;
    launch.terminal = terminal;
    return processes_.emplace_back(command, launch);
}

void Desktop::StartTray()
{
    processes_.emplace_back(std::vector<std::string>{"trayer", "--edge", "top", "--align", "left"}, launch_);
    Require([&] { return HasWindow("^panel$"); }, "the tray");
}

Outcome Desktop::Xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    return RunCommand(arguments, launch_);
}

bool Desktop::HasWindow(const std::string& title)
{
    return Xdotool({"search", "--onlyvisible", "--name", title}).exit_code == 0;
}

Desktop& Desktop::Focus(const std::string& title)
{
    Require(
        [&] {
            const Outcome window = Xdotool({"search", "--onlyvisible", "--limit", "1", "--name", title});
            if (window.exit_code != 0)
                return false;
            if (Xdotool({"getwindowfocus"}).output == window.output)
                return true;
            Xdotool({"windowactivate", std::to_string(std::stoul(window.output))});
            return false;
        },
        "the window " + title);
    return *this;
}

Desktop& Desktop::Press(std::vector<std::string> keys)
{
    keys.insert(keys.begin(), {"key", "--delay", "100"});
    Xdotool(keys);
    return *this;
}

Desktop& Desktop::Enter(const std::string& text)
{
    Xdotool({"type", "--", text});
    return Press({"Return"});
}

void Desktop::ClickTrayIcon(int times)
{
    Xdotool({"mousemove", "12", "12", "click", "--repeat", std::to_string(times), "1"});
}

void Desktop::Repeat(const std::function<void()>& action, const std::function<bool()>& until)
{
    Require(
        [&] {
            action();
            return Eventually(until, kSecondsBetweenTries);
        },
        "the effect of an action");
}

} // namespace test
