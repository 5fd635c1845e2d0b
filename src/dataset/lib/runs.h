#pragma once

#include "components/callbacks.h"
#include "dataset/lib/backup_job.h"
#include "dataset/lib/file_list.h"
#include "keys/key_callback.h"

#include <optional>

/// The jobs themselves. They ask and tell through the prompts, so a program with windows calls them inside
/// RunLong. Each throws when it fails, and names by itself whatever it has left out or left unshredded.
namespace velkarn::dslib {

struct RunOptions {
    bool show_progress = false;
    /// Stands in for the progress window when that is not shown.
    ProgressCallback progress{};
    /// Key material from a command line. It goes before the script's.
    std::optional<KeyPreset> key{};
    /// For a caller that has only an exit code to tell with: a run that was to shred its sources and kept
    /// some of them throws once it has named them, so that nobody takes the originals for gone.
    bool fail_when_originals_kept = false;
};

/// The file that a run of the job writes. `create_another` stands for a file that is not there yet; the other
/// two say what becomes of the one that is.
struct BackupOutput {
    xstring path;
    name_conflict action = name_conflict::create_another;
};

/// Throws as the run does when the target cannot be reached.
BackupOutput ChooseBackupOutput(const backup_job& job, const xstring& name);

/// Writes or updates the backup, then starts the uploader or has the stored sources shredded. `name` is the
/// script's, without folder and extension. Returns the backup's path.
xstring RunBackup(const backup_job& job, const xstring& name, const FileList& files,
                  const RunOptions& options = {});

/// Stores the files and the script `name`.fs of the fileset folder in `name`.efs, then has them shredded.
void RunEncryptFileset(const xstring& name, const FileList& files, const RunOptions& options = {});
/// Puts the files and the script back. The .efs is deleted only when all that it holds is on disk.
void RunDecryptFileset(const xstring& name, const RunOptions& options = {});

} // namespace velkarn::dslib
