#pragma once

#include "engines/storage/archive.h"

namespace velkarn::storage {

/// A node on its way to the disk, with those of its children that go along.
struct Output {
    const Node* node;
    std::vector<Output> children;

    // Settled during the run.
    xstring name;
    bool placed = false;  ///< A folder was entered; a link has a name to go to.
    bool created = false; ///< A folder that was not there before.
    bool replaces = false;
};

/// What goes into one folder on disk.
struct Delivery {
    xstring folder;
    std::vector<Output> outputs;
    /// For the folder of a backup target, which may have no counterpart on this system (the folder is then
    /// empty): the target's text, which names it to the user.
    xstring target_text;
};

/// For IEncryptedDirectory::RunExtract and ExtractAll, called on `base`.
std::vector<Delivery> PlanItems(const Node& base, const std::vector<const Node*>& items,
                                const xstring& folder);
std::vector<Delivery> PlanEverything(const Archive& archive, const Node& base, const xstring& folder);

ExtractReport Extract(const StorageFile& file, std::vector<Delivery> deliveries,
                      const TransferCallbacks& callbacks, Durability durability);

} // namespace velkarn::storage
