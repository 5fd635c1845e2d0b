#pragma once

#include "suite/prompts.h"

namespace velkarn {

/// The prompts as windows, which RunGuiProgram installs. Their names: "messageBox", "errorBox",
/// "replaceDialog", "renameDialog", "progressWindow" and "workingBox". The last two move only while the work
/// is inside RunLong or on another thread.
class QtPrompts final : public Prompts {
public:
    void ShowMessage(const xstring& title, const xstring& text, Severity severity) override;
    Answer AskQuestion(const xstring& title, const xstring& text, Choices choices,
                       Severity severity) override;
    Answer AskToKeepWork(const xstring& title, const xstring& text, Severity severity) override;
    ErrorAnswer AskAboutError(const xstring& object, const xstring& error) override;
    ReplaceButton AskReplace(const ReplaceQuestion& question) override;
    std::optional<xstring> AskNewName(const xstring& name) override;
    std::unique_ptr<zad::ProgressWindow> OpenProgressWindow(const xstring& title, bool second_bar) override;
    std::unique_ptr<zad::WorkingBox> OpenWorkingBox(const xstring& text) override;
};

} // namespace velkarn
