#pragma once

#include "engines/storage/add_plan.h"

namespace velkarn::storage {

/// IEncryptedDirectory::RunAdd.
AddReport Add(Archive& archive, Node& folder, const std::vector<xstring>& paths,
              const TransferCallbacks& callbacks);
/// IEncryptedDirectory::RunAddListed, and with bare folders IStorageAgent::AddBareFolders.
AddReport Add(Archive& archive, Node& folder, const std::vector<ListedSource>& sources,
              const TransferCallbacks& callbacks, Folders folders = Folders::Whole);

} // namespace velkarn::storage
