#include "base/targets.h"

#include "base/error.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "platform/process.h"
#include "platform/xdg.h"

#include <map>
#include <mutex>

namespace dori {
namespace {

using platform::UserFolder;

/// From DeviceStorageRoot on.
constexpr const char16_t* kFolderTexts[] = {
    u"Device Storage Root",
    u"Network Share",
    u"Application Data",
    u"Common Application Data",
    u"Local Application Data",
    u"Desktop",
    u"Common Desktop",
    u"My Documents",
    u"Common Documents",
    u"Favorites",
    u"Common Favorites",
    u"My Music",
    u"Common Music",
    u"My Pictures",
    u"Common Pictures",
    u"Programs",
    u"Common Programs",
    u"Startup",
    u"Common Startup",
    u"Start Menu",
    u"Common Start Menu",
    u"Templates",
    u"Common Templates",
    u"My Videos",
    u"Common Videos",
    u"Temporary Folder",
    u"Cookies",
    u"Internet History",
    u"Recent Documents",
    u"Program Files",
    u"Common Program Files",
    u"Windows Folder",
    u"System Folder",
};
constexpr auto kFirstFolder = static_cast<std::uint32_t>(TARGETS::DeviceStorageRoot);
static_assert(kFirstFolder + std::size(kFolderTexts) == kTargetCount);

/// Folders that usually lie inside others come first.
constexpr TARGETS kSplitOrder[] = {
    TARGETS::Pictures,  TARGETS::Music,    TARGETS::Videos,     TARGETS::Documents,
    TARGETS::Startup,   TARGETS::Programs, TARGETS::AppData,    TARGETS::LocalAppData,
    TARGETS::Templates, TARGETS::Desktop,  TARGETS::FileSystem,
};

/// Empty for a target that has no folder here.
std::string FindFolder(TARGETS target)
try {
    switch (target) {
    case TARGETS::FileSystem: return "/";
    case TARGETS::AppData: return platform::ConfigHome();
    case TARGETS::CommonAppData: return platform::SharedStateFolder();
    case TARGETS::LocalAppData: return platform::DataHome();
    case TARGETS::Programs: return platform::DataHome() + "/applications";
    case TARGETS::Startup: return platform::ConfigHome() + "/autostart";
    case TARGETS::Desktop: return UserFolderPath(UserFolder::Desktop);
    case TARGETS::Documents: return UserFolderPath(UserFolder::Documents);
    case TARGETS::Music: return UserFolderPath(UserFolder::Music);
    case TARGETS::Pictures: return UserFolderPath(UserFolder::Pictures);
    case TARGETS::Templates: return UserFolderPath(UserFolder::Templates);
    case TARGETS::Videos: return UserFolderPath(UserFolder::Videos);
    case TARGETS::Temp: return FetchTempDir().native();
    default: return {};
    }
} catch (const win_error&) {
    return {};
}

/// The variables that the folders follow from.
std::string FolderEnvironment()
{
    std::string values;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"})
        values += platform::Environment(variable) + '\0';
    return values;
}

} // namespace

xstring GetTargetText(TARGETS target)
{
    const auto number = static_cast<std::uint32_t>(target);
    if (target == TARGETS::Default)
        return u"Default Target";
    if (target <= TARGETS::DriveZ)
        return xstring(u"Drive ") + static_cast<char16_t>(u'A' + number - 1);
    if (number < kTargetCount)
        return kFolderTexts[number - kFirstFolder];
    return Format(u"Unknown target %u", number);
}

xstring GetTargetPath(TARGETS target)
{
    if (target == TARGETS::Default)
        return {};

    // An answer stands for as long as the environment does, so that a split and its join always agree.
    static std::mutex mutex;
    static std::map<std::pair<TARGETS, std::string>, xstring> known;
    const std::scoped_lock guard(mutex);
    const auto [place, is_new] = known.try_emplace({target, FolderEnvironment()});
    if (is_new) {
        const std::string folder = FindFolder(target);
        if (folder.starts_with('/'))
            place->second = WithTrailingSlash(NormalPath(xstring::from_native(folder)));
    }
    return place->second;
}

std::optional<TargetPath> SplitTargetPath(const xstring& path)
{
    const xstring normal = NormalPath(path);
    for (const TARGETS target : kSplitOrder)
        if (const xstring folder = GetTargetPath(target); IsPathWithin(normal, folder))
            return TargetPath{target, normal.substring(folder.length())};
    return std::nullopt;
}

} // namespace dori
