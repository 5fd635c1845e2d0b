#pragma once

#include "engines/storage/archive.h"
#include "engines/storage/dialogue.h"

#include <deque>
#include <functional>

namespace velkarn::storage {

/// A folder that the walk listed, as it is reached again: its top by the path that was given, and the rest
/// below that top through no link. Each of the two is compared with what the walk saw there.
struct WalkedFolder {
    std::string top; ///< As the system writes it, with no link above its last component.
    platform::FileId top_id;
    std::string relative; ///< Below `top`; empty for the top itself.
    platform::FileId id;
};

/// One object that an add is to store. The tree stays as it is until the data is safely written.
struct AddJob {
    /// Without a path for a folder that only leads to the sources.
    StoredSource source;
    /// The node to attach; null when a folder merges into `folder`.
    std::unique_ptr<Node> node;
    Node* folder = nullptr;
    std::uint16_t folder_mode = 0;
    /// Of a file: the folder that holds it, shared by the jobs of that folder. No descriptor is held for
    /// it, so that queued jobs cost none.
    std::shared_ptr<const WalkedFolder> walked_in;

    /// A file whose time is not older than this is stored as having an unsettled time.
    platform::Timestamp settled_before;

    std::exception_ptr failure;
    bool stored = false;
    bool changed = false; ///< While it was read.

    bool has_content() const { return source.kind == platform::FileKind::File; }
};

/// Whether a folder brings along what it holds.
enum class Folders { Whole, Bare };

/// Receives each job once it is planned, in the order of `jobs`. From then on the planner reads nothing of
/// the job or its node that storing writes. What it throws ends the walk, and comes out of PlanAdd.
using PlannedJob = std::function<void(AddJob&)>;

/// Walks the sources and settles every name, appending to `jobs`. Folders come before what they hold.
void PlanAdd(Archive& archive, Node& folder, const std::vector<ListedSource>& sources, Folders folders,
             Dialogue& dialogue, AddReport& report, std::deque<AddJob>& jobs, const PlannedJob& planned);

/// Takes identity, size and times from `status`.
void NoteStatus(const platform::FileStatus& status, StoredSource& source);

} // namespace velkarn::storage
