#include "support/prompts/scripted_prompts.h"

namespace test {

using namespace velkarn;

namespace {

template <class Value>
Value Next(std::deque<Value>& script)
{
    if (script.empty())
        ThrowNobodyToAsk();
    Value value = std::move(script.front());
    script.pop_front();
    return value;
}

class Window : public zad::ProgressWindow, public zad::WorkingBox {
public:
    explicit Window(ScriptedPrompts& user) : user_(user) { ++user_.open_windows; }
    ~Window() override { --user_.open_windows; }

    void SetText(const xstring&) override {}
    void SetProgress(int, int) override {}
    bool cancelled() const override { return user_.cancel_progress; }
    void show(bool) override {}

private:
    ScriptedPrompts& user_;
};

} // namespace

void ScriptedPrompts::ShowMessage(const xstring&, const xstring& text, Severity)
{
    const std::lock_guard lock(mutex_);
    messages.push_back(text);
}

Answer ScriptedPrompts::AskQuestion(const xstring&, const xstring& text, Choices, Severity)
{
    const std::lock_guard lock(mutex_);
    questions.push_back(text);
    return Next(answers);
}

ErrorAnswer ScriptedPrompts::AskAboutError(const xstring& object, const xstring& error)
{
    const std::lock_guard lock(mutex_);
    errors.push_back(object + u'\n' + error);
    return Next(error_answers);
}

ReplaceButton ScriptedPrompts::AskReplace(const ReplaceQuestion& question)
{
    const std::lock_guard lock(mutex_);
    replace_questions.push_back(question);
    return Next(replace_answers);
}

std::optional<xstring> ScriptedPrompts::AskNewName(const xstring&)
{
    const std::lock_guard lock(mutex_);
    return Next(new_names);
}

std::unique_ptr<zad::ProgressWindow> ScriptedPrompts::OpenProgressWindow(const xstring& title, bool)
{
    const std::lock_guard lock(mutex_);
    progress_titles.push_back(title);
    return std::make_unique<Window>(*this);
}

std::unique_ptr<zad::WorkingBox> ScriptedPrompts::OpenWorkingBox(const xstring&)
{
    return std::make_unique<Window>(*this);
}

} // namespace test
