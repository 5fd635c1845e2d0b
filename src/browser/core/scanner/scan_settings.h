#pragma once

#include "browser/core/settings.h"

namespace velkarn::browser {

/// A list of folders that counts only while its switch is on.
struct ScanList {
    Switch in_use;
    PathListSetting folders;

    std::set<xstring> Get() const { return in_use.Get() ? folders.Get() : std::set<xstring>(); }
};

namespace setting {
inline constexpr const char16_t* kScanning = u"Settings\\Scanning";

// For a portable installation.
inline constexpr Switch kScanHomeDrive{kScanning, u"Removable: Scan Home Drive", true};
inline constexpr Switch kScanRecentOnly{kScanning, u"Removable: Scan Recent Only", false};

// For any other.
inline constexpr Switch kScanFilesets{kScanning, u"Fixed: Add Filesets", true};
inline constexpr Switch kScanRecent{kScanning, u"Fixed: Scan Recent", true};
inline constexpr Switch kScanRemovables{kScanning, u"Fixed: Scan Removables", true};
inline constexpr Switch kTrackRemovables{kScanning, u"Fixed: Track Removables", true};
inline constexpr ScanList kScanFolders{{kScanning, u"Non-recursive scan from list", false},
                                       {kScanning, u"Non-recursive scan list"}};
inline constexpr ScanList kScanTrees{{kScanning, u"Recursive scan from list", false},
                                     {kScanning, u"Recursive scan list"}};
inline constexpr ScanList kDontScan{{kScanning, u"Use 'Don't scan' list", false},
                                    {kScanning, u"Don't scan list"}};
} // namespace setting

} // namespace velkarn::browser
