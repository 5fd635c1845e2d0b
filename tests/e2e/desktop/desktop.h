#pragma once

#include "support/core/process.h"

#include <list>

namespace test {

/// A real X server with a window manager, and a user at its keyboard. What fails throws, and so fails the
/// test.
class Desktop {
public:
    Desktop();
    ~Desktop();

    /// A built program. It is killed with the desktop, unless it has ended.
    Process& Start(const std::string& program, std::vector<std::string> arguments = {});
    /// Any command, on the display; on a terminal of its own when it is to be answered.
    Process& Run(std::vector<std::string> command, bool terminal = false);
    /// Such as ":3".
    const std::string& display() const { return display_; }
    /// As at a logout that takes the display away before any signal: the programs stay behind.
    void KillServer();
    /// A notification area in the top left corner.
    void StartTray();

    /// Titles are regular expressions.
    bool HasWindow(const std::string& title);
    /// Waits for the window and gives it the keyboard.
    Desktop& Focus(const std::string& title);
    /// Keys by their X names: "ctrl+a", "Return".
    Desktop& Press(std::vector<std::string> keys);
    /// Types the text and presses Return.
    Desktop& Enter(const std::string& text);
    void ClickTrayIcon(int times = 1);

    /// A window takes no input while it is busy, and does not show when that ends; so a user tries again.
    void Repeat(const std::function<void()>& action, const std::function<bool()>& until);

private:
    Outcome Xdotool(std::vector<std::string> arguments);

    Process server_;
    std::string display_;
    Launch launch_;
    std::list<Process> processes_;
};

} // namespace test
