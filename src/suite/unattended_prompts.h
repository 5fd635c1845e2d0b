#pragma once

#include "suite/prompts.h"

namespace velkarn {

/// The form for when nobody is there: messages go to standard error, progress is not shown, and every
/// question throws nobody_to_ask. Forms that can do more build on it.
class UnattendedPrompts : public Prompts {
public:
    void ShowMessage(const xstring& title, const xstring& text, Severity severity) override;
    Answer AskQuestion(const xstring& title, const xstring& text, Choices choices,
                       Severity severity) override;
    ErrorAnswer AskAboutError(const xstring& object, const xstring& error) override;
    ReplaceButton AskReplace(const ReplaceQuestion& question) override;
    std::optional<xstring> AskNewName(const xstring& name) override;
    std::unique_ptr<zad::ProgressWindow> OpenProgressWindow(const xstring& title, bool second_bar) override;
    std::unique_ptr<zad::WorkingBox> OpenWorkingBox(const xstring& text) override;
};

/// The bytes for a terminal or a log. A file name must not steer the terminal, so control characters other
/// than line feed and tab become "?".
std::string PrintableText(xstring text);
/// To standard output, where the console programs put their errors too.
void PrintLine(const xstring& text);
/// The same without the line feed.
void PrintText(const xstring& text);

} // namespace velkarn
