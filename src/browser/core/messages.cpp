#include "browser/core/messages.h"

namespace velkarn::browser {

void Tell(const xstring& text, Severity severity)
{
    GetPrompts().ShowMessage(GetMessageText("BROWSER.TITLE"), text, severity);
}

void TellError(const std::exception& error)
{
    Tell(ErrorText(error), Severity::Error);
}

xstring ListPaths(const xstring& heading, const std::vector<xstring>& paths)
{
    return paths.empty() ? heading + u'\n' : heading + u"\n\n" + AbridgeLines(paths);
}

void TellAboutPaths(const xstring& heading, const std::vector<xstring>& paths)
{
    if (!paths.empty())
        Tell(ListPaths(heading, paths), Severity::Warning);
}

bool Confirm(const xstring& text, Severity severity, Choices choices)
{
    const Answer answer = GetPrompts().AskQuestion(GetMessageText("BROWSER.TITLE"), text, choices, severity);
    return answer == Answer::Yes || answer == Answer::Ok;
}

std::unique_ptr<zad::WorkingBox> ShowWorking(const char* key)
{
    return GetPrompts().OpenWorkingBox(GetMessageText(key));
}

std::optional<xstring> AcceptTypedName(const xstring& typed)
{
    CheckedName checked = CheckNewName(typed);
    if (checked.problem.empty())
        return std::move(checked.name);
    if (checked.name.empty())
        checked.problem = GetMessageText("BROWSER.ERR_EMPTY_NAME");
    else if (checked.problem == GetMessageText("ZAD.ERROR_INVALID_CHARS"))
        checked.problem = GetMessageText("BROWSER.ERR_INVALID_CHARS");
    Tell(checked.problem, Severity::Error);
    return std::nullopt;
}

} // namespace velkarn::browser
