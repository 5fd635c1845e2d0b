#pragma once

#include "browser/ui/commands/command.h"

#include <vector>

namespace velkarn::browser {

/// Each kind of page has a menu bar of its own.
enum class MenuSet { NoDocument, Explorer, Container, ContainerResults, Backup, BackupResults };

using MenuItems = std::vector<Command>;

struct MenuLayout {
    const char* title_key;
    MenuItems items;
};

std::vector<MenuLayout> MenuBarLayout(MenuSet set);
MenuItems ToolBarLayout();
MenuItems ArrangeByItems();
MenuItems ViewAsItems();

} // namespace velkarn::browser
