#pragma once

#include "suite/prompts.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace test {

/// A user who answers from a script. It is the form in use for as long as it lives. A question for which no
/// answer is left throws nobody_to_ask. Read the records once the work under test has ended.
class ScriptedPrompts : public velkarn::Prompts {
public:
    using xstring = dori::xstring;

    std::deque<velkarn::Answer> answers;
    std::deque<velkarn::ErrorAnswer> error_answers;
    std::deque<velkarn::ReplaceButton> replace_answers;
    std::deque<std::optional<xstring>> new_names;
    /// What every progress window says of its Cancel button.
    std::atomic<bool> cancel_progress{false};

    std::vector<xstring> messages;
    std::vector<xstring> questions;
    std::vector<xstring> errors; ///< The object, a line feed and the error.
    std::vector<velkarn::ReplaceQuestion> replace_questions;
    std::vector<xstring> progress_titles; ///< One for each window that was opened.
    std::atomic<int> open_windows{0};     ///< Progress windows and working boxes.

    void ShowMessage(const xstring& title, const xstring& text, velkarn::Severity) override;
    velkarn::Answer AskQuestion(const xstring& title, const xstring& text, velkarn::Choices,
                                velkarn::Severity) override;
    velkarn::ErrorAnswer AskAboutError(const xstring& object, const xstring& error) override;
    velkarn::ReplaceButton AskReplace(const velkarn::ReplaceQuestion& question) override;
    std::optional<xstring> AskNewName(const xstring& name) override;
    std::unique_ptr<velkarn::zad::ProgressWindow> OpenProgressWindow(const xstring& title, bool) override;
    std::unique_ptr<velkarn::zad::WorkingBox> OpenWorkingBox(const xstring& text) override;

private:
    std::mutex mutex_;
    velkarn::ScopedPrompts installed_{*this};
};

} // namespace test
