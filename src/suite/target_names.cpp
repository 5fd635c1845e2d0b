#include "suite/target_names.h"

#include "suite/catalogue.h"

#include <iterator>

namespace velkarn {
namespace {

constexpr auto kFirstNamedTarget = static_cast<std::uint32_t>(TARGETS::DeviceStorageRoot);

constexpr const char* kNamedTargets[] = {
    "TARGET.STORAGE_ROOT",
    "TARGET.NETWORK_ROOT",
    "TARGET.APPDATA",
    "TARGET.COMMON_APPDATA",
    "TARGET.LOCAL_APPDATA",
    "TARGET.DESKTOP",
    "TARGET.COMMON_DESKTOP",
    "TARGET.DOCUMENTS",
    "TARGET.COMMON_DOCUMENTS",
    "TARGET.FAVORITES",
    "TARGET.COMMON_FAVORITES",
    "TARGET.MUSIC",
    "TARGET.COMMON_MUSIC",
    "TARGET.PICTURES",
    "TARGET.COMMON_PICTURES",
    "TARGET.PROGRAMS",
    "TARGET.COMMON_PROGRAMS",
    "TARGET.STARTUP",
    "TARGET.COMMON_STARTUP",
    "TARGET.STARTMENU",
    "TARGET.COMMON_STARTMENU",
    "TARGET.TEMPLATES",
    "TARGET.COMMON_TEMPLATES",
    "TARGET.VIDEOS",
    "TARGET.COMMON_VIDEOS",
    "TARGET.TEMP",
    "TARGET.COOKIES",
    "TARGET.HISTORY",
    "TARGET.RECENT",
    "TARGET.PROGRAM_FILES",
    "TARGET.COMMON_PROGRAM_FILES",
    "TARGET.WINDOWS",
    "TARGET.SYSTEM",
};
static_assert(kFirstNamedTarget + std::size(kNamedTargets) == kTargetCount);

} // namespace

xstring GetTargetDisplayName(TARGETS target)
{
    const auto value = static_cast<std::uint32_t>(target);
    if (target == TARGETS::Default)
        return GetMessageText("TARGET.DEFAULT");
    if (target == TARGETS::FileSystem)
        return GetMessageText("TARGET.FILE_SYSTEM");
    if (value < kFirstNamedTarget)
        return GetMessageText("TARGET.DRIVE", static_cast<char16_t>(u'A' + value - 1));
    if (value < kTargetCount)
        return GetMessageText(kNamedTargets[value - kFirstNamedTarget]);
    return GetMessageText("TARGET.UNKNOWN", value);
}

} // namespace velkarn
