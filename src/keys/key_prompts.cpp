#include "keys/key_prompts.h"

#include "base/file_system.h"
#include "keys/key.h"
#include "keys/key_file.h"
#include "keys/yubikey/device.h"
#include "suite/catalogue.h"
#include "suite/prompts.h"

#include <atomic>

namespace velkarn {
namespace {

class NobodyToAsk final : public KeyPrompts {
public:
    std::optional<KeyChoice> AskKey(const KeyQuestion&) override { ThrowNobodyToAsk(); }
};

std::atomic<KeyPrompts*> installed_prompts = nullptr;

} // namespace

KeyPrompts& GetKeyPrompts()
{
    static NobodyToAsk nobody;
    KeyPrompts* prompts = installed_prompts;
    return prompts ? *prompts : nobody;
}

ScopedKeyPrompts::ScopedKeyPrompts(KeyPrompts& prompts) : previous_(installed_prompts.exchange(&prompts)) {}

ScopedKeyPrompts::~ScopedKeyPrompts()
{
    installed_prompts = previous_;
}

xstring CheckPassword(const KeyQuestion& question, const xstring& password)
{
    if (passwords::NormalPassword(password).empty())
        return LookupMessage("KM.ERR_EMPTY_PASSWORD");
    if (question.new_key && password.length() > kMaxPasswordLength)
        return GetMessageText("KM.ERR_LONG_PASSWORD", kMaxPasswordLength);
    return {};
}

xstring CheckKeyFile(KeySource source, const xstring& path)
{
    if (path.empty())
        return LookupMessage("KM.ERR_NO_FILE_CHOSEN");
    const FileKind kind = GetFileKind(path, Links::Follow);
    if (kind == FileKind::Missing)
        return GetMessageText("KM.ERR_NO_SUCH_FILE", path);
    // A pipe would keep the reader waiting for ever, and a device gives what it likes.
    if (kind != FileKind::File || (source != KeySource::AnyFile && !LoadKeyFile(path)))
        return LookupMessage("KM.ERR_NOT_KEY_FILE");
    return {};
}

xstring CheckKeyChoice(const KeyQuestion& question, const KeyChoice& choice)
{
    if (choice.reference || choice.retry)
        return {};
    xstring problem;
    if (NeedsPassword(choice.source))
        problem = CheckPassword(question, choice.password);
    if (problem.empty() && NeedsFile(choice.source))
        problem = CheckKeyFile(choice.source, choice.file);
    return problem;
}

xstring KeyQuestionText(const KeyQuestion& question)
{
    if (question.subject.empty())
        return LookupMessage(question.new_key ? "KM.ASK_NEW_KEY" : "KM.ASK_KEY");
    return GetMessageText(question.new_key ? "KM.ASK_NEW_KEY_FOR" : "KM.ASK_KEY_FOR", question.subject);
}

xstring KeySourceText(KeySource source)
{
    switch (source) {
    case KeySource::Password: return LookupMessage("KM.SOURCE_PASSWORD");
    case KeySource::KeyFile:
    case KeySource::AnyFile: return LookupMessage("KM.SOURCE_KEY_FILE");
    case KeySource::PasswordAndKeyFile: return LookupMessage("KM.SOURCE_PASSWORD_AND_KEY_FILE");
    case KeySource::Yubikey: return LookupMessage("KM.SOURCE_YUBIKEY");
    case KeySource::PasswordAndYubikey: return LookupMessage("KM.SOURCE_PASSWORD_AND_YUBIKEY");
    }
    return {};
}

void ShowWrongKeyBox()
{
    GetPrompts().ShowMessage(LookupMessage("KM.TITLE"), LookupMessage("ERR.WRONG_PASSWORD_KEY"),
                             Severity::Error);
}

void ShowKeyRightsBox()
{
    GetPrompts().ShowMessage(LookupMessage("KM.TITLE"), LookupMessage("ERR.KEY_RIGHTS"), Severity::Error);
}

void AskToInsertYubikey()
{
    using yubikey::YubikeyCode;
    xstring text = LookupMessage("KM.YUBIKEY_INSERT_KEY");
    // Plugging a key in does not help against these, so the user has to hear of them.
    if (const YubikeyCode code = yubikey::YubikeyPresent();
        code != YubikeyCode::Ok && code != YubikeyCode::NoDevice)
        text += "\n\n" + yubikey::YubikeyErrorText(code);
    if (GetPrompts().AskQuestion(LookupMessage("KM.TITLE"), text, Choices::OkCancel, Severity::Information) !=
        Answer::Ok)
        throw user_abort();
}

} // namespace velkarn
