#include "cli/terminal_prompts.h"

#include "cli/console.h"
#include "cli/terminal.h"
#include "cli/terminal_choice.h"
#include "suite/catalogue.h"

namespace velkarn {
namespace {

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
