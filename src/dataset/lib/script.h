#pragma once

#include "dataset/lib/backup_job.h"
#include "dataset/lib/selection.h"

/// Backup scripts (.bk) and fileset scripts (.fs). docs/backups.md describes the format.
namespace velkarn::dslib {

struct BackupScript {
    backup_job job;
    Selection selection;
};

/// A script without a target gets the default folder; one for an uploader replaces, and never shreds.
BackupScript ReadBackupScript(const xstring& path);
Selection ReadFilesetScript(const xstring& path);

/// Both create or replace the file, and leave it alone when a value cannot be written. A script that holds a
/// password is readable by its owner only. Sets `job.path`.
void WriteBackupScript(const xstring& path, backup_job& job, const Selection& selection);
void WriteFilesetScript(const xstring& path, const Selection& selection);

/// False for a text with a line break in it, or white space at an end.
bool FitsScriptLine(const xstring& value);

} // namespace velkarn::dslib
