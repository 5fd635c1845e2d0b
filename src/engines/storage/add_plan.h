#pragma once

#include "engines/storage/archive.h"
#include "engines/storage/dialogue.h"

#include <deque>

namespace velkarn::storage {

/// One object that an add is to store. The tree stays as it is until the data is safely written.
struct AddJob {
    /// Without a path for a folder that only leads to the sources.
    StoredSource source;
    /// The node to attach; null when a folder merges into `folder`.
    std::unique_ptr<Node> node;
    Node* folder = nullptr;
    std::uint16_t folder_mode = 0;

    std::exception_ptr failure;
    bool stored = false;
    bool changed = false; ///< While it was read.

    bool has_content() const { return source.kind == platform::FileKind::File; }
};

/// Whether a folder brings along what it holds.
enum class Folders { Whole, Bare };

/// Walks the sources and settles every name. Folders come before what they hold.
std::deque<AddJob> PlanAdd(Archive& archive, Node& folder, const std::vector<xstring>& paths, Folders folders,
                           Dialogue& dialogue, AddReport& report);

/// Takes identity, size and times from `status`.
void NoteStatus(const platform::FileStatus& status, StoredSource& source);

} // namespace velkarn::storage
