#pragma once

#include "base/xstring.h"

namespace velkarn::passwords {

struct DatabaseLocation {
    xstring path;
    bool shared = false; ///< Installed for all users, who may only read it.
};

/// Where the key database is, or would be. Nothing is created.
DatabaseLocation LocateKeyDatabase();

} // namespace velkarn::passwords
