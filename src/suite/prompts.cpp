#include "suite/prompts.h"

#include "suite/catalogue.h"
#include "suite/error_reason.h"
#include "suite/unattended_prompts.h"
#include "suite/velkarn_error.h"

#include <atomic>

namespace velkarn {
namespace {

constexpr std::size_t kLongestNameInBytes = 255;
constexpr std::size_t kButtonsInRow = 3;

std::atomic<Prompts*> installed_prompts{nullptr};

const char* ProblemWith(const xstring& name, const xstring& suffix)
{
    if (name.empty())
        return "ZAD.ERROR_EMPTY_NAME";
    // Only these two cannot be part of a name; backslash, colon, "*" and "?" are ordinary characters.
    if (name.contains(u'/') || name.contains(u'\0'))
        return "ZAD.ERROR_INVALID_CHARS";
    if (name == u"." || name == u"..")
        return "ZAD.ERROR_RESERVED_NAME";
    if ((name + suffix).native().size() > kLongestNameInBytes)
        return "ZAD.ERROR_NAME_TOO_LONG";
    return nullptr;
}

} // namespace

Prompts& GetPrompts()
{
    static UnattendedPrompts unattended;
    Prompts* const installed = installed_prompts;
    return installed ? *installed : unattended;
}

ScopedPrompts::ScopedPrompts(Prompts& prompts) : previous_(installed_prompts.exchange(&prompts)) {}

ScopedPrompts::~ScopedPrompts()
{
    installed_prompts = previous_;
}

void ThrowNobodyToAsk()
{
    throw nobody_to_ask();
}

xstring ButtonText(ReplaceButton button)
{
    switch (button) {
    case ReplaceButton::Replace: return GetMessageText("ZAD.BUTTON_REPLACE");
    case ReplaceButton::ReplaceAll: return GetMessageText("ZAD.BUTTON_REPLACE_ALL");
    case ReplaceButton::Rename: return GetMessageText("ZAD.BUTTON_RENAME");
    case ReplaceButton::ReplaceOlder: return GetMessageText("ZAD.BUTTON_REPLACE_OLDER");
    case ReplaceButton::ReplaceAllOlder: return GetMessageText("ZAD.BUTTON_REPLACE_ALL_OLDER");
    case ReplaceButton::Versioned: return GetMessageText("ZAD.BUTTON_VERSIONED");
    case ReplaceButton::Skip: return GetMessageText("ZAD.BUTTON_SKIP");
    case ReplaceButton::SkipAll: return GetMessageText("ZAD.BUTTON_SKIP_ALL");
    case ReplaceButton::Cancel: return GetMessageText("COMMON.CANCEL");
    case ReplaceButton::None: break;
    }
    return {};
}

CheckedName CheckNewName(const xstring& typed, const xstring& suffix)
{
    CheckedName checked{xstring(typed).trim(), {}};
    if (const char* key = ProblemWith(checked.name, suffix))
        checked.problem = GetMessageText(key);
    return checked;
}

ErrorAnswer ShowErrorBox(const xstring& object, const generic_error& error)
{
    return GetPrompts().AskAboutError(object, ErrorReason(object, error));
}

ReplaceButton ShowReplaceDialog(const ReplaceQuestion& question)
{
    std::size_t rows = 0;
    for (std::size_t slot = 0; slot < question.buttons.size(); ++slot) {
        if (question.buttons[slot] == ReplaceButton::None)
            continue;
        if (slot / kButtonsInRow > rows)
            throw app_error(u"ShowReplaceDialog : Empty button row in the middle.");
        rows = slot / kButtonsInRow + 1;
    }
    if (rows == 0)
        throw app_error(u"ShowReplaceDialog : No button specified.");
    return GetPrompts().AskReplace(question);
}

std::optional<xstring> ShowRenameDialog(const xstring& name)
{
    return GetPrompts().AskNewName(name);
}

} // namespace velkarn
