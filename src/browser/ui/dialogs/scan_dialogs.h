#pragma once

#include "base/xstring.h"

#include <optional>

namespace velkarn::browser {

class CScanner;

/// "scanningOptionsDialog", which opens "folderListDialog". The choices count from the next start.
void ShowScanningOptions();

/// "folderScanDialog": scans the folders and all below them. The number found; nothing when cancelled.
std::optional<unsigned> RunFolderScan(CScanner& scanner, const std::vector<xstring>& folders);

} // namespace velkarn::browser
