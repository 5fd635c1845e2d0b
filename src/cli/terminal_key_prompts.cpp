#include "cli/terminal_key_prompts.h"

#include "base/error.h"
#include "base/file_system.h"
#include "cli/terminal.h"
#include "cli/terminal_choice.h"
#include "keys/key_file.h"

namespace velkarn {
namespace {

/// With `may_skip`, an empty answer is handed back instead of being refused.
std::optional<xstring> AskPassword(const KeyQuestion& question, bool may_skip)
{
    while (std::optional<xstring> password = AskSecret(LookupMessage("KM.PASSWORD") + u' ')) {
        if (may_skip && password->empty())
            return password;
        if (const xstring problem = CheckPassword(question, *password); !problem.empty()) {
            TellUser(problem);
            continue;
        }
        if (!question.new_key)
            return password;
        const std::optional<xstring> again = AskSecret(LookupMessage("KM.REENTER") + u' ');
        if (!again || *again == *password)
            return again;
        TellUser(LookupMessage("KM.ERR_PASSWORDS_DIFFER"));
    }
    return std::nullopt;
}

void OfferToCreate(const xstring& path)
{
    const std::vector<Choice<bool>> choices = {{true, LookupMessage("COMMON.YES")},
                                               {false, LookupMessage("COMMON.NO")}};
    if (!Choose(GetMessageText("KM.TERMINAL_CREATE_KEY_FILE", path), choices, false))
        return;
    try {
        CreateKeyFile(path);
        TellUser(GetMessageText("KM.KEY_FILE_CREATED", path));
    } catch (const win_error& error) {
        TellUser(error.message());
    }
}

std::optional<xstring> AskFile(const KeyQuestion& question, KeySource source)
{
    const xstring suggestion = question.key_files.empty() ? xstring() : question.key_files.front();
    const xstring prompt = suggestion.empty() ? LookupMessage("KM.KEY_FILE")
                                              : GetMessageText("KM.TERMINAL_KEY_FILE_OR", suggestion);
    while (std::optional<xstring> path = AskLine(prompt + u' ')) {
        if (path->empty())
            path = suggestion;
        else if (question.may_create_key_file && !PathExists(*path))
            OfferToCreate(*path);
        const xstring problem = CheckKeyFile(source, *path);
        if (problem.empty())
            return path;
        TellUser(problem);
    }
    return std::nullopt;
}

std::optional<KeySource> AskSource(const KeyQuestion& question)
{
    std::vector<Choice<std::optional<KeySource>>> choices;
    for (const KeySource source : question.sources)
        choices.push_back({source, KeySourceText(source)});
    return Choose(LookupMessage("KM.SOURCE"), choices, std::optional<KeySource>());
}

std::optional<KeyChoice> AskParts(const KeyQuestion& question, KeySource source)
{
    const std::optional<xstring> password = NeedsPassword(source) ? AskPassword(question, false) : xstring();
    if (!password)
        return std::nullopt;
    const std::optional<xstring> file = NeedsFile(source) ? AskFile(question, source) : xstring();
    if (!file)
        return std::nullopt;
    if (NeedsYubikey(source))
        TellUser(LookupMessage("KM.YUBIKEY_HINT"));
    return KeyChoice{.source = source, .password = *password, .file = *file};
}

} // namespace

std::optional<KeyChoice> TerminalKeyPrompts::AskKey(const KeyQuestion& question)
{
    const std::lock_guard lock(one_at_a_time_);
    TellUser(KeyQuestionText(question));
    if (question.sources.size() == 1)
        return AskParts(question, question.sources.front());

    if (question.sources.front() == KeySource::Password) {
        TellUser(LookupMessage("KM.TERMINAL_OTHER_KEYS"));
        const std::optional<xstring> password = AskPassword(question, true);
        if (!password)
            return std::nullopt;
        if (!password->empty())
            return KeyChoice{.password = *password};
    }
    const std::optional<KeySource> source = AskSource(question);
    return source ? AskParts(question, *source) : std::nullopt;
}

} // namespace velkarn
