#pragma once

#include "base/xstring.h"

#include <vector>

namespace velkarn::browser {

/// The note, in the user's data folder, that a folder of decrypted copies exists. It is written before the
/// folder is made and removed once the folder is on the shredding queue, so that a run that ends without its
/// last words leaves the next start a trace to follow. Its name carries the run that is answerable for it.
class PlaintextRecord {
public:
    /// Records a folder that does not exist yet.
    static PlaintextRecord Create(const xstring& folder);

    const xstring& folder() const { return folder_; }
    /// The folder holds the only copy of changes: only the user may have it shredded.
    bool holds_edits() const { return edits_; }
    /// Changes nothing but the state in place, so that it works on a full disk too.
    void MarkEdits();
    /// Whether a file in the folder was written after the record, as an editor saving a copy does while the
    /// run that made it is gone before it could ask about the change.
    bool FolderChangedSince() const;
    void Remove();

private:
    PlaintextRecord(xstring file, xstring folder, bool edits);

    friend std::vector<PlaintextRecord> ClaimRecordsOfEndedRuns();

    xstring file_;
    xstring folder_;
    bool edits_;
};

/// Makes the records of every run that has ended this run's, so that no other start takes them as well.
std::vector<PlaintextRecord> ClaimRecordsOfEndedRuns();

} // namespace velkarn::browser
