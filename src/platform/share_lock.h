#pragma once

#include "platform/file_types.h"
#include "platform/result.h"

namespace platform {

/// Announces what this open file does and what it lets others do, until the file is closed. kShareConflict
/// when that clashes with another opener, in this process or any other. A file system without locks always
/// agrees.
Result<> LockShare(int file, Access access, Share share);

/// Closing frees the lock only once no child that is just being started has a copy of the descriptor; this
/// frees it at once.
void UnlockShare(int file);

} // namespace platform
