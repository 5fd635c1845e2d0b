#pragma once

#include <string>
#include <vector>

/// The user's standard folders: absolute, without a trailing "/", and not necessarily in existence.
namespace platform {

/// $HOME, or else the account's.
std::string HomeFolder();
std::string ConfigHome();
std::string DataHome();
/// The state that all users share. It is also a service's config and data home.
std::string SharedStateFolder();
/// The system-wide folders, most important first.
std::vector<std::string> ConfigDirs();
std::vector<std::string> DataDirs();

enum class UserFolder { Desktop, Documents, Downloads, Music, Pictures, Templates, Videos };

/// From user-dirs.dirs, or else the usual name under home. An entry that is home itself counts as unset.
std::string UserFolderPath(UserFolder folder);

/// Root with neither HOME nor XDG_CONFIG_HOME: a service.
bool IsServiceAccount();

} // namespace platform
