#pragma once

#include "dataset/lib/backup_job.h"

#include <vector>

/// Where scripts, filesets, backups and uploaders lie. Every folder ends in "/".
namespace velkarn::dslib {

enum class DatasetFile {
    BackupScript,     ///< .bk
    FilesetScript,    ///< .fs
    EncryptedFileset, ///< .efs
};

/// Created when missing, like GetFilesetDir in suite/folders.h.
xstring GetBackupScriptDir();

/// With the dot.
xstring ExtensionOf(DatasetFile kind);
/// The file of that name in the kind's own folder. A name with a folder part names no file there, and is
/// refused as not found.
xstring DatasetPath(DatasetFile kind, const xstring& name);
/// The names, without folder and extension, of the files in the kind's own folder.
std::vector<xstring> ListDatasets(DatasetFile kind);

xstring GetUploaderDir();
/// The file names of the programs in that folder.
std::vector<xstring> ListUploaders();
bool IsUploaderInstalled(const xstring& file_name);

/// The folder that receives the job's backup. Throws "ERR.NO_UPLOADER" for an uploader that is not there.
xstring GetTargetFolder(const backup_job& job);

} // namespace velkarn::dslib
