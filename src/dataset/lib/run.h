#pragma once

#include "dataset/lib/runs.h"
#include "suite/shred_decision.h"
#include "suite/storage_access.h"

namespace velkarn::dslib {

/// The steps that backups and filesets share, on one storage file.
class Run {
public:
    Run(xstring path, const RunOptions& options) : path_(std::move(path)), options_(options) {}

    /// Throws when none of the selected paths is on the disk, before any file is made or changed. Notes the
    /// ones that are not there, for TellWhatStays.
    void RequireSomethingFound(const FileList& files);
    /// Answers from the command line, else from the job, else by asking. `right` is one of key_rights.
    KeyCallback MakeKey(std::uint8_t right, const backup_job& job = {}) const;
    /// A window that it opens closes when the last copy of the callback goes.
    ProgressCallback MakeProgress(const xstring& title_key) const;

    void Add(IStorageAgent& storage, const FileList& files, const xstring& title_key, ErrorCallback on_error);
    /// Commits, and verifies when the settings say so or `before_shredding`.
    void Finish(IStorageAgent& storage, bool before_shredding);
    /// Hands what is safely stored to the Shredder program; `script` follows it.
    void ShredSources(const xstring& script = {});
    /// One message about all that was not found, not stored or not shredded, if there is any. Then throws
    /// when the options ask it to and sources that were to be shredded stay.
    void TellWhatStays() const;

    /// One to a line. A window has room for the first few only.
    xstring ListPaths(const std::vector<xstring>& paths) const;

private:
    xstring path_;
    const RunOptions& options_;
    AddReport report_;
    std::vector<xstring> missing_;
    std::vector<xstring> unshredded_;
};

} // namespace velkarn::dslib
