#pragma once

#include "base/xstring.h"

#include <vector>

namespace velkarn::browser {

/// Throws "BROWSER.ERR_ALREADY_OPEN" when one of the paths is, or holds, the file of an open document. A
/// document whose file has been moved or deleted can no longer commit its changes.
void RequireNoOpenDocument(const std::vector<xstring>& paths);

} // namespace velkarn::browser
