#include "browser/ui/commands/command_target.h"

namespace velkarn::browser {

const CommandHandler* CommandTarget::FindHandler(Command command) const
{
    const auto found = handlers_.find(command);
    return found == handlers_.end() ? nullptr : &found->second;
}

void CommandTarget::Bind(Command command, std::function<void()> run, std::function<bool()> enabled,
                         std::function<bool()> checked)
{
    handlers_[command] = {std::move(run), std::move(enabled), std::move(checked)};
}

} // namespace velkarn::browser
