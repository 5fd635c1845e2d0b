#pragma once

#include "base/xstring.h"

namespace velkarn::dslib {

enum class naming { name, date, name_date };
enum class name_conflict { update, replace, create_another };
enum class error_policy { ignore, abort, ask_user };

enum class key_kind {
    none, ///< The user is asked.
    password,
    key_file,
    protected_key, ///< A key file and a password.
    yubikey,
    yubikey_password,
    handle, ///< The name of a key that the key server holds.
};

/// The options of a backup script, with the values that hold where the script is silent.
struct backup_job {
    xstring path{}; ///< The script's own.
    /// A folder, an uploader's file name, or empty for the default folder. "?:" in front stands for the mount
    /// that holds the script.
    xstring target_dir{};
    bool shred_after = false;
    dslib::naming naming = naming::name;
    dslib::name_conflict name_conflict = name_conflict::create_another;
    dslib::key_kind key_kind = key_kind::none;
    xstring key_file{}; ///< Or the list of YubiKeys.
    xstring password{}; ///< Or the handle.
    error_policy process_errors = error_policy::abort;

    bool is_uploader() const { return !target_dir.empty() && !target_dir.contains(u'/'); }
    bool has_password() const
    {
        return key_kind == key_kind::password || key_kind == key_kind::protected_key ||
               key_kind == key_kind::yubikey_password;
    }
    bool has_key_file() const
    {
        return key_kind == key_kind::key_file || key_kind == key_kind::protected_key;
    }
    bool has_yubikey() const
    {
        return key_kind == key_kind::yubikey || key_kind == key_kind::yubikey_password;
    }

    bool operator==(const backup_job&) const = default;
};

} // namespace velkarn::dslib
