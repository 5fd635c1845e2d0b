#pragma once

#include "base/xstring.h"
#include "components/key_manager.h"

#include <vector>

namespace velkarn {

/// The paths of the key files in a folder. The flags say whether to look into subfolders, and at files
/// without the key file extension. Follows no link, and passes over what cannot be read.
std::vector<xstring> FindKeyFiles(const xstring& folder, PromptFlags flags);

/// The same on every removable drive.
std::vector<xstring> FindKeyFilesOnDrives(PromptFlags flags);

} // namespace velkarn
