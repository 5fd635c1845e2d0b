#pragma once

#include "components/callbacks.h"
#include "components/transfer_reports.h"

namespace velkarn {

enum class Verification {
    Needed,
    Done, ///< The caller has verified the file since the commit.
};

struct ShredDecision {
    std::vector<xstring> shred; ///< Files, links, and folders with all that they hold.
    std::vector<xstring> kept;  ///< What stays of the sources, for the user to be told.
};

/// Keeps a file that a key has been read from out of this program's later decisions: a storage cannot give
/// back the only key that opens it.
void SpareKeyFile(const xstring& path);

/// The one judge of which originals may be destroyed. Call it after the close, with the report of every add
/// whose sources are to go. An object qualifies when the commit holds it and it has not changed since it was
/// read; a folder, when everything now in it does. Nothing qualifies without a commit, and a storage that
/// fails verification throws.
ShredDecision DecideShredding(const std::vector<AddReport>& reports, const xstring& storage_path,
                              Verification verification, const ProgressCallback& progress = {});

} // namespace velkarn
