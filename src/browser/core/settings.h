#pragma once

#include "ui/settings_adapter.h"

#include <set>

namespace velkarn::browser {

/// All that the Browser keeps between runs.
const Workspace& BrowserSettings();

inline constexpr const char16_t* kGeneralSection = u"Settings\\General";
inline constexpr const char16_t* kExplorerSection = u"Views\\Explorer";

/// A setting that is on or off.
struct Switch {
    const char16_t* section;
    const char16_t* name;
    bool fallback;

    bool Get() const { return BrowserSettings().GetInt(section, name, fallback) != 0; }
    void Set(bool on) const { BrowserSettings().WriteInt(section, name, on); }
};

/// A remembered folder, kept as the bytes of its path. Empty when there is none.
struct FolderSetting {
    const char16_t* section;
    const char16_t* name;

    xstring Get() const;
    void Set(const xstring& folder) const;
};

/// Paths as UTF-16, each ending in a zero, with one more zero after the last.
struct PathListSetting {
    const char16_t* section;
    const char16_t* name;

    std::set<xstring> Get() const;
    void Set(const std::set<xstring>& paths) const;
};

namespace setting {
inline constexpr Switch kRememberExploredPath{kExplorerSection, u"Remember Last Explored Path", true};
inline constexpr Switch kRememberOpenDir{kGeneralSection, u"Remember Last Open Container Dir", true};
inline constexpr Switch kRememberSelectedDir{kGeneralSection, u"Remember Last Selected Item Dir", true};
inline constexpr Switch kRememberDecryptDir{kGeneralSection, u"Remember Last 'Decrypt To' Dir", true};
inline constexpr Switch kRememberRecent{kGeneralSection, u"Remember Recent", true};
inline constexpr Switch kAddToSystemRecentList{kGeneralSection, u"Add to Windows Recent List", false};
inline constexpr Switch kDetectEditorExit{kGeneralSection, u"Detect External Editor Exit", true};
inline constexpr Switch kShowReencryptWarning{kGeneralSection, u"Show Re-encrypt Warning", true};
inline constexpr Switch kCachePasswords{kGeneralSection, u"Cache Passwords", true};

inline constexpr FolderSetting kLastExploredPath{kExplorerSection, u"Last Explored Path"};
inline constexpr FolderSetting kLastDecryptDir{kGeneralSection, u"Last 'Decrypt To' Dir"};
inline constexpr PathListSetting kRecentContainers{kGeneralSection, u"Recent Containers"};
/// A string of the general section.
inline constexpr const char16_t* kLastOpenFileDir = u"Last Open File Dir";
} // namespace setting

} // namespace velkarn::browser
