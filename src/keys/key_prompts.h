#pragma once

#include "components/key_material.h"

#include <optional>
#include <vector>

/// How the key manager asks for a key without knowing whether there is a window or a terminal.
namespace velkarn {

/// A longer password could not be given on a command line or in a script.
inline constexpr int kMaxPasswordLength = 255;

enum class KeySource {
    Password,
    KeyFile,
    PasswordAndKeyFile,
    Yubikey,
    PasswordAndYubikey,
    AnyFile, ///< Older storages can take any file as their key.
};

constexpr bool NeedsPassword(KeySource source)
{
    return source == KeySource::Password || source == KeySource::PasswordAndKeyFile ||
           source == KeySource::PasswordAndYubikey;
}

constexpr bool NeedsFile(KeySource source)
{
    return source == KeySource::KeyFile || source == KeySource::PasswordAndKeyFile ||
           source == KeySource::AnyFile;
}

constexpr bool NeedsYubikey(KeySource source)
{
    return source == KeySource::Yubikey || source == KeySource::PasswordAndYubikey;
}

struct KeyQuestion {
    xstring subject;                ///< What the key is for; may be empty.
    std::vector<KeySource> sources; ///< Never empty; the first is the default.
    bool new_key = false;
    bool always_reenter = false;        ///< A new password is typed twice even while it is shown.
    std::optional<bool> password_shown; ///< Fixed by the settings, so not the user's to change.
    bool ignores_case = false;
    bool accepts_references = false; ///< An item of the key database will do as well.
    bool may_create_key_file = false;
    bool raw_binary = false;        ///< The bytes of the file chosen are the key itself, as they stand.
    std::vector<xstring> key_files; ///< To suggest, the likeliest first.
};

struct KeyChoice {
    KeySource source = KeySource::Password;
    xstring password;
    xstring file;
    std::optional<ItemReference> reference; ///< Stands in place of all the above.
    bool retry = false;                     ///< The key server has started, and may know the key.
};

/// One form of the key prompt. Any thread may call it.
class KeyPrompts {
public:
    virtual ~KeyPrompts() = default;

    /// Asks until CheckKeyChoice has nothing to say; nothing when the user cancels.
    virtual std::optional<KeyChoice> AskKey(const KeyQuestion& question) = 0;
};

/// The form in use. Until one is installed, asking throws like ThrowNobodyToAsk.
KeyPrompts& GetKeyPrompts();

/// Installs a form for as long as the object lives.
class ScopedKeyPrompts {
public:
    explicit ScopedKeyPrompts(KeyPrompts& prompts);
    ~ScopedKeyPrompts();
    ScopedKeyPrompts(const ScopedKeyPrompts&) = delete;
    ScopedKeyPrompts& operator=(const ScopedKeyPrompts&) = delete;

private:
    KeyPrompts* previous_;
};

/// Why the answer cannot be used, ready to show; empty when it can.
xstring CheckPassword(const KeyQuestion& question, const xstring& password);
xstring CheckKeyFile(KeySource source, const xstring& path);
xstring CheckKeyChoice(const KeyQuestion& question, const KeyChoice& choice);

/// The sentence with which a form opens the question.
xstring KeyQuestionText(const KeyQuestion& question);
xstring KeySourceText(KeySource source);

/// Tells the user that the material was of no use.
void ShowWrongKeyBox();
/// For a key that opens the file but may not do what was asked.
void ShowKeyRightsBox();
/// Asks the user to plug the YubiKey in. Throws user_abort when they decline.
void AskToInsertYubikey();

} // namespace velkarn
