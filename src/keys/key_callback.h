#pragma once

#include "components/key_request.h"

/// The key callback of every program:
///
///     MakeKeyCallback({.preset = {.password = password}, .required_rights = key_rights::kModify});
///     MakeKeyCallback({.required_rights = key_rights::kDecrypt, .caches = {&cache}, .one_new_key = true});
namespace velkarn {

class KeyCache;

enum class YubikeyUse {
    None,
    Alone,
    WithPassword, ///< Opening asks for the password when the preset has none.
};

/// Material from a command line or a script. With none, the user is asked.
struct KeyPreset {
    xstring password{};
    xstring key_file{};
    YubikeyUse yubikey = YubikeyUse::None;
    /// Stands in for the device: a personalization log or a dump.
    xstring yubikey_file{};
    /// Names an item of the key database for a new file. The user is asked when the server does not have it.
    xstring key_name{};
};

struct KeyPolicy {
    KeyPreset preset{};
    /// An existing file's key must have all of these, or "ERR.KEY_RIGHTS" is thrown. A new key always needs
    /// the create right.
    std::uint8_t required_rights = 0;
    /// Replaces the engine's text in the key dialog.
    xstring prompt_text{};
    /// Tried in order before the user is asked, and told what the user types. They outlive the callback.
    std::vector<KeyCache*> caches{};
    /// The key chosen for the first new file serves all that this callback and its copies create.
    bool one_new_key = false;
    /// A preset that cannot be what the file wants is an error, where otherwise the user would be asked.
    bool strict_preset = false;
    /// Whether an older engine may have the first bytes of any file as its key.
    bool raw_binary_keys = false;
    /// Only what the user gives now opens an existing file: not the preset, the caches, the key server, a key
    /// file that the drive scan finds or a YubiKey left plugged in. For a question that keeps the secrets
    /// from whoever sits at an unattended desktop.
    bool ask_user = false;
};

KeyCallback MakeKeyCallback(KeyPolicy policy);

} // namespace velkarn
