#pragma once

#include "base/xstring.h"

#include <vector>

/// How work is handed to Pellam: "Pellam VERB LIST", where the list file names the target folder, if the verb
/// has one, and then the items.
namespace velkarn::browser {

enum class PellamVerb : char16_t {
    Verify = u'v',
    Backup = u'b',
    Encrypt = u'e',
    Restore = u'r',
    Decrypt = u'd',
};

struct PellamRequest {
    PellamVerb verb;
    std::vector<xstring> paths;
    xstring folder{}; ///< Empty for Verify.
};

/// Does not wait. Throws, leaving no list behind, when Pellam cannot be started.
void StartPellam(const PellamRequest& request);

/// From Pellam's arguments. The list is deleted once it has proved to be one.
PellamRequest TakePellamRequest(const std::vector<xstring>& arguments);

} // namespace velkarn::browser
