#pragma once

#include "browser/ui/commands/command.h"
#include "ui/actions.h"

#include <vector>

namespace velkarn::browser {

enum class CommandMark { None, Check, Radio };

struct CommandLook {
    Command command;
    ActionSpec action;
    CommandMark mark = CommandMark::None;
};

/// The name, texts, icon and shortcut of every command.
std::vector<CommandLook> CommandTable();

} // namespace velkarn::browser
