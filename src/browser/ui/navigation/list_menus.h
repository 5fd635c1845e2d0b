#pragma once

#include "browser/ui/commands/menu_layout.h"

/// The context menus that both navigation lists have.
namespace velkarn::browser {

inline MenuItems EmptySpaceMenu()
{
    return {Command::FileNew, Command::FileOpen, Command::Separator, Command::FileExit};
}

inline MenuItems OpenDocumentMenu()
{
    using enum Command;
    return {FileClose, FileDiscard, Separator, FileProperties, Separator, FileExit};
}

} // namespace velkarn::browser
