#pragma once

#include "browser/ui/commands/command.h"

#include <functional>
#include <map>

namespace velkarn::browser {

struct CommandHandler {
    std::function<void()> run;     ///< May throw: the frame shows the error.
    std::function<bool()> enabled; ///< Empty means always.
    std::function<bool()> checked; ///< For a command with a check or radio mark.
};

/// A view, a page or the frame, as far as it answers commands. The frame asks the view that last had the
/// focus, then its page, then itself; a command that none of them has bound is disabled.
///
///     Bind(Command::Delete, [this] { Delete(); }, [this] { return HasSelection(); });
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    /// Null when the command is not bound here.
    virtual const CommandHandler* FindHandler(Command command) const;

    /// Replaces an earlier binding.
    void Bind(Command command, std::function<void()> run, std::function<bool()> enabled = {},
              std::function<bool()> checked = {});

private:
    std::map<Command, CommandHandler> handlers_;
};

} // namespace velkarn::browser
