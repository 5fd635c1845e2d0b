#include "cli/terminal_prompts.h"

#include "cli/console.h"
#include "cli/terminal.h"
#include "suite/catalogue.h"

namespace velkarn {
namespace {

constexpr std::size_t kChoicesInRow = 3;

template <class Value>
struct Choice {
    Value value;
    xstring label;
};

/// A choice is typed as its number, its label, or a beginning that only its label has.
template <class Value>
std::optional<Value> Match(const std::vector<Choice<Value>>& choices, const xstring& typed)
{
    std::vector<Value> begun;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const xstring_nocase label = choices[i].label;
        if (typed == Format(u"%u", i + 1) || label == typed)
            return choices[i].value;
        if (!typed.empty() && label.starts_with(typed))
            begun.push_back(choices[i].value);
    }
    return begun.size() == 1 ? std::optional(begun.front()) : std::nullopt;
}

template <class Value>
Value Choose(const xstring& question, const std::vector<Choice<Value>>& choices, Value dismissed)
{
    xstring text = u"\n" + question;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const bool row_ends = (i + 1) % kChoicesInRow == 0 || i + 1 == choices.size();
        if (i % kChoicesInRow == 0)
            text += u'\n';
        text += Format(row_ends ? u"  %u) %s" : u"  %u) %-20s", i + 1, choices[i].label);
    }
    TellUser(text);
    while (auto typed = AskLine(GetMessageText("ZAD.TERMINAL_CHOICE", choices.size())))
        if (const auto value = Match(choices, typed->trim()))
            return *value;
    return dismissed;
}

xstring WithInfo(const xstring& line, const xstring& info)
{
    return info.empty() ? line : line + u"\n    " + info;
}

} // namespace

void TerminalPrompts::ShowMessage(const xstring&, const xstring& text, Severity)
{
    PrintLine(text);
}

Answer TerminalPrompts::AskQuestion(const xstring&, const xstring& text, Choices choices, Severity)
{
    const Choice<Answer> ok{Answer::Ok, GetMessageText("COMMON.OK")};
    const Choice<Answer> cancel{Answer::Cancel, GetMessageText("COMMON.CANCEL")};
    const Choice<Answer> yes{Answer::Yes, GetMessageText("COMMON.YES")};
    const Choice<Answer> no{Answer::No, GetMessageText("COMMON.NO")};
    const std::vector offered = choices == Choices::OkCancel ? std::vector{ok, cancel}
                                : choices == Choices::YesNo  ? std::vector{yes, no}
                                                             : std::vector{yes, no, cancel};
    const std::lock_guard lock(one_at_a_time_);
    return Choose(text, offered, offered.back().value);
}

ErrorAnswer TerminalPrompts::AskAboutError(const xstring& object, const xstring& error)
{
    const std::lock_guard lock(one_at_a_time_);
    return Choose(GetMessageText("ZAD.ERROR_MESSAGE") + u' ' + object + u'\n' + error,
                  {{ErrorAnswer::Ignore, GetMessageText("ZAD.BUTTON_IGNORE")},
                   {ErrorAnswer::IgnoreAll, GetMessageText("ZAD.BUTTON_IGNORE_ALL")},
                   {ErrorAnswer::Abort, GetMessageText("ZAD.BUTTON_ABORT")}},
                  ErrorAnswer::Abort);
}

ReplaceButton TerminalPrompts::AskReplace(const ReplaceQuestion& question)
{
    xstring text = WithInfo(question.line1, question.info1);
    if (!question.line2.empty())
        text += u"\n" + WithInfo(question.line2, question.info2);
    std::vector<Choice<ReplaceButton>> choices;
    for (const ReplaceButton button : question.buttons)
        if (button != ReplaceButton::None)
            choices.push_back({button, ButtonText(button)});
    const std::lock_guard lock(one_at_a_time_);
    return Choose(text, choices, ReplaceButton::Cancel);
}

std::optional<xstring> TerminalPrompts::AskNewName(const xstring& name)
{
    const std::lock_guard lock(one_at_a_time_);
    while (const auto typed = AskLine(GetMessageText("ZAD.TERMINAL_NEW_NAME", name))) {
        const CheckedName checked = CheckNewName(*typed);
        if (checked.problem.empty())
            return checked.name;
        TellUser(checked.problem);
    }
    return std::nullopt;
}

} // namespace velkarn
