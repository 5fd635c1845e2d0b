#pragma once

#include "engines/storage/catalog.h"
#include "engines/storage/storage_file.h"

namespace velkarn::storage {

/// Copies the ciphertext of all that is not deleted into a file with the same key, and returns its catalog.
/// Contents that fail their tag throw, or the new file's digests would vouch for the damage.
Catalog CopyLiveItems(const Catalog& catalog, const StorageFile& from, StorageFile& to);

} // namespace velkarn::storage
