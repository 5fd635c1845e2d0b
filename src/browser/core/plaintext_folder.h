#pragma once

#include "browser/core/plaintext_record.h"
#include "components/storage_agent.h"

namespace velkarn::browser {

/// A private temporary folder for decrypted copies, on record from before it exists. It is shredded with the
/// object at the latest, and by the next start when the run ends without that.
class PlaintextFolder {
public:
    PlaintextFolder();
    ~PlaintextFolder();
    PlaintextFolder(const PlaintextFolder&) = delete;
    PlaintextFolder& operator=(const PlaintextFolder&) = delete;

    const xstring& path() const { return record_.folder(); }
    /// Decrypts the items, deleted ones too, and returns the path of each. An item whose name is taken gets a
    /// sub-folder of its own. Any failure is thrown.
    std::vector<xstring> Receive(IStorageAgent& storage, const std::vector<const IEncryptedItem*>& items,
                                 const ProgressCallback& progress);
    void Shred();
    /// It holds changes that are not stored yet. Should the run end before they are stored, or shredded with
    /// the user's word, the next start names the folder rather than shred it. Never throws.
    void NoteChanges();
    /// It holds the only copy of changes, and so stays, on record as such until the user has it shredded.
    /// Never throws: a failure is told, and leaves the folder unshredded all the same.
    void Keep();

private:
    PlaintextRecord record_;
    bool settled_ = false;
};

/// Shreds the folders that runs which have ended left behind, and returns those that hold the only copy of
/// changes, now on record as this run's.
std::vector<PlaintextRecord> ShredFoldersOfEndedRuns();
/// Hands the folder to the shredder, then removes its record.
void ShredRecordedFolder(PlaintextRecord& record);

} // namespace velkarn::browser
