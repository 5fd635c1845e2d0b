#pragma once

#include "components/transfer_reports.h"
#include "dataset/lib/selection.h"

#include <cstdint>
#include <exception>
#include <mutex>

namespace velkarn::dslib {

struct FileList {
    std::set<xstring> objects{};       ///< Files, links, and folders that are stored whole.
    std::set<xstring> empty_folders{}; ///< Selected folders in which nothing else is.
    /// The paths that the selection names and that are not on the disk, and whether any other one is. A
    /// pattern is on the disk when it matches something.
    std::set<xstring> missing{};
    bool found_selected = false;
    /// How the walk reached each object and empty folder that it found in a folder that it listed, below the
    /// folder that an entry of the selection names, for the add to reach it again the same way. What an
    /// entry names itself is taken by its path.
    std::map<xstring, ListedSource> listed{};

    /// An unplugged drive or a moved folder: a run would store nothing and seem to have worked.
    bool all_missing() const { return !missing.empty() && !found_selected; }
};

struct WalkProgress {
    xstring current_path;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t estimated_bytes = 0; ///< After compression.
    bool abort_requested = false;
    bool done = false;        ///< However the walk ended.
    std::exception_ptr error; ///< What ended it, a user abort included.
};

/// What one walk shares with the window that watches it.
class statistics {
public:
    WalkProgress snapshot() const;
    /// Also stops a walk that has yet to start.
    void request_abort();

    template <class Change>
    void update(Change change)
    {
        const std::lock_guard lock(lock_);
        change(progress_);
    }

private:
    mutable std::mutex lock_;
    WalkProgress progress_;
};

/// What the selection means on the disk as it is now. Paths that do not exist are passed over, and noted; a
/// selected folder that we may not read, or that has been swapped for something else while the walk went on,
/// is listed whole, for the run to report. Other errors throw. Below a folder that an entry names, the walk
/// follows no link.
FileList GetFileList(const Selection& selection);
/// Also counts. Never throws: after an error the list is incomplete, and the block holds the error.
FileList GetFileList(const Selection& selection, statistics& block);

} // namespace velkarn::dslib
