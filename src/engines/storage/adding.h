#pragma once

#include "engines/storage/archive.h"

namespace velkarn::storage {

/// IEncryptedDirectory::RunAdd.
AddReport Add(Archive& archive, Node& folder, const std::vector<xstring>& paths,
              const TransferCallbacks& callbacks);

} // namespace velkarn::storage
