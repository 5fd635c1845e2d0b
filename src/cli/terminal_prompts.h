#pragma once

#include "suite/unattended_prompts.h"

#include <mutex>

namespace velkarn {

/// The prompts of the console programs. Messages go to standard output and questions to the terminal, as
/// numbered choices; Ctrl+D dismisses one. Progress is not shown.
class TerminalPrompts : public UnattendedPrompts {
public:
    void ShowMessage(const xstring& title, const xstring& text, Severity severity) override;
    Answer AskQuestion(const xstring& title, const xstring& text, Choices choices,
                       Severity severity) override;
    ErrorAnswer AskAboutError(const xstring& object, const xstring& error) override;
    ReplaceButton AskReplace(const ReplaceQuestion& question) override;
    std::optional<xstring> AskNewName(const xstring& name) override;

private:
    std::mutex one_at_a_time_;
};

} // namespace velkarn
