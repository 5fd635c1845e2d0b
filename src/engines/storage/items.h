#pragma once

#include "engines/storage/archive.h"

namespace velkarn::storage {

/// The folder as callers see it; the same object for as long as the archive lives.
IEncryptedDirectory& AsFolder(Archive& archive, Node& node);

} // namespace velkarn::storage
