#pragma once

#include "browser/ui/commands/command_target.h"
#include "browser/ui/commands/menu_layout.h"

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace velkarn::browser {

/// Holds one action for each command, and connects it to whichever target has bound the command just now.
class CommandRouter {
public:
    /// `find` is asked at every use; `after_command` follows every command, also one that failed.
    CommandRouter(QWidget* window, std::function<const CommandHandler*(Command)> find,
                  std::function<void()> after_command);

    QAction* ActionOf(Command command) const { return actions_.at(command); }
    /// Appends to a menu or a tool bar.
    void AddTo(QWidget* menu_or_bar, const MenuItems& items) const;
    /// A menu whose entries are brought up to date when it opens.
    QMenu* NewMenu(const char* title_key, const MenuItems& items, const char* icon = nullptr);
    /// The menu "contextMenu". Returns at once; the chosen command runs once the menu has closed.
    void ShowContextMenu(const QPoint& screen_point, const MenuItems& items);

    /// Does nothing when the command is disabled. Shows the command's error.
    void Execute(Command command);
    /// Enables and marks the actions. Must not be called while a worker changes what the handlers look at.
    void Update();

    /// Runs something that counts as a command although no action stands for it, such as a drop.
    void Run(const std::function<void()>& command);
    bool IsRunning() const { return running_ > 0; }
    /// While one of its menus is open, an entry without a prompt leaves the idle prompt in the status bar.
    bool IsMenuOpen() const { return open_menus_ > 0; }

private:
    QWidget* window_;
    std::function<const CommandHandler*(Command)> find_;
    std::function<void()> after_command_;
    std::map<Command, QAction*> actions_;
    int running_ = 0;
    int open_menus_ = 0;
};

} // namespace velkarn::browser
