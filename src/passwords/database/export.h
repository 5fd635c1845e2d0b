#pragma once

#include "passwords/database/records.h"

namespace velkarn::passwords {

/// Writes every live secret into the folder in the clear: "Passwords.txt", "Yubikeys.txt" and a key file for
/// each binary key. The files are private to the user, and none is replaced.
void ExportKeyDatabase(const KeyDatabase& database, const xstring& folder);

} // namespace velkarn::passwords
