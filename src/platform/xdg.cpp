#include "platform/xdg.h"

#include "platform/process.h"
#include "platform/system_call.h"

#include <pwd.h>

namespace platform {

using namespace detail;

namespace {

constexpr char kSharedStateFolder[] = "/var/lib";

struct UserFolderNames {
    std::string_view key;
    const char* usual;
};

/// In the order of UserFolder.
constexpr UserFolderNames kUserFolders[] = {
    {"XDG_DESKTOP_DIR=", "Desktop"}, {"XDG_DOCUMENTS_DIR=", "Documents"}, {"XDG_DOWNLOAD_DIR=", "Downloads"},
    {"XDG_MUSIC_DIR=", "Music"},     {"XDG_PICTURES_DIR=", "Pictures"},   {"XDG_TEMPLATES_DIR=", "Templates"},
    {"XDG_VIDEOS_DIR=", "Videos"},
};

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string UnderHome(const std::string& relative)
{
    const std::string home = HomeFolder();
    return (home == "/" ? home : home + '/') + relative;
}

/// A relative path in one of these variables is invalid, and counts as unset.
std::string FolderIn(const char* variable, const std::string& fallback)
{
    const std::string value = Environment(variable);
    return value.starts_with('/') ? WithoutTrailingSlashes(value) : fallback;
}

std::vector<std::string> FoldersIn(const char* variable, std::string_view fallback)
{
    auto folders = AbsolutePathsIn(Environment(variable));
    if (folders.empty())
        return AbsolutePathsIn(fallback);
    for (std::string& folder : folders)
        folder = WithoutTrailingSlashes(folder);
    return folders;
}

/// Reads "$HOME/x" or "/x", in double quotes and with backslash escapes. Empty for anything else.
std::string ParseUserFolder(std::string_view value)
{
    constexpr std::string_view kHomeStart = "\"$HOME/";
    const bool under_home = value.starts_with(kHomeStart);
    if (!under_home && !value.starts_with("\"/"))
        return {};

    std::string path = under_home ? UnderHome("") : "";
    for (std::size_t at = under_home ? kHomeStart.size() : 1; at < value.size() && value[at] != '"'; ++at) {
        if (value[at] == '\\' && at + 1 < value.size())
            ++at;
        path += value[at];
    }
    return WithoutTrailingSlashes(path);
}

} // namespace

std::string HomeFolder()
{
    if (std::string home = FolderIn("HOME", ""); !home.empty())
        return home;

    passwd account = {};
    passwd* found = nullptr;
    char buffer[16384];
    getpwuid_r(UserId(), &account, buffer, sizeof buffer, &found);
    return found && found->pw_dir[0] == '/' ? WithoutTrailingSlashes(found->pw_dir) : "/";
}

std::string ConfigHome()
{
    return FolderIn("XDG_CONFIG_HOME", IsServiceAccount() ? kSharedStateFolder : UnderHome(".config"));
}

std::string DataHome()
{
    return FolderIn("XDG_DATA_HOME", IsServiceAccount() ? kSharedStateFolder : UnderHome(".local/share"));
}

std::string SharedStateFolder()
{
    return kSharedStateFolder;
}

std::vector<std::string> ConfigDirs()
{
    return FoldersIn("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::vector<std::string> DataDirs()
{
    return FoldersIn("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

std::string UserFolderPath(UserFolder folder)
{
    const UserFolderNames& names = kUserFolders[static_cast<int>(folder)];
    std::string path;
    for (std::string line : Split(ReadWholeFile(ConfigHome() + "/user-dirs.dirs").value_or(""), '\n')) {
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.starts_with(names.key))
            path = ParseUserFolder(line.substr(names.key.size()));
    }
    return path.empty() || path == HomeFolder() ? UnderHome(names.usual) : path;
}

bool IsServiceAccount()
{
    return UserId() == 0 && Environment("HOME").empty() && Environment("XDG_CONFIG_HOME").empty();
}

} // namespace platform
