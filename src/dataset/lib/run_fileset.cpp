#include "base/file_attributes.h"
#include "base/file_system.h"
#include "base/xfile.h"
#include "components/key_identifiers.h"
#include "dataset/lib/locations.h"
#include "dataset/lib/run.h"
#include "platform/file_io.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"

namespace velkarn::dslib {
namespace {

void RequireExisting(xstring path)
{
    if (!PathExists(path))
        throw win_error(ErrorCode::FileNotFound, path.shorten());
}

/// The script and the encrypted fileset take each other's place, and with it each other's permissions. Not
/// every file system has any to set.
void PassOnPermissions(const xstring& from, const xstring& to)
{
    (void)platform::SetMode(to.native(), GetFileStatus(from, Links::Follow).mode & kPermissionBits);
}

/// Writing a file over its own twin loses nothing, and lets a decryption that failed half-way be repeated.
ReplaceAnswer ReplaceUnlessChanged(NameConflict& conflict)
{
    const bool twin = conflict.incoming.modified == conflict.existing.modified &&
                      conflict.incoming.size == conflict.existing.size;
    return twin ? ReplaceAnswer::Replace : ReplaceIfNewer(conflict);
}

void RestoreScript(const xstring& script, const xstring& fileset, ByteView definition)
{
    xfile file(script, Access::Write, Disposition::CreateNew, Share::Read, kPrivateFileMode);
    try {
        file.write(definition);
        PassOnPermissions(fileset, script);
        file.flush();
        SyncParentDir(script);
    } catch (const generic_error&) {
        xfile::delete_file(script);
        throw;
    }
}

} // namespace

void RunEncryptFileset(const xstring& name, const FileList& files, const RunOptions& options)
{
    const xstring script = DatasetPath(DatasetFile::FilesetScript, name);
    const xstring fileset = DatasetPath(DatasetFile::EncryptedFileset, name);
    if (PathExists(fileset))
        throw velkarn_error("DATASET.ERR_DATASET_EXISTS", fileset);
    RequireExisting(script);

    Run run(fileset, options);
    run.RequireSomethingFound(files);
    const StorageAgentPtr storage =
        CreateStorage(fileset, StorageKind::Backup, run.MakeKey(key_rights::kCreate));
    run.Add(*storage, files, "DATASET.ENCRYPTING_FILESET", {});
    const SecretBytes definition = FileLoad(script);
    if (definition.empty())
        throw velkarn_error("DATASET.ERR_EMPTY_SCRIPT", script);
    storage->WriteDefinition(definition);
    run.Finish(*storage, true);
    PassOnPermissions(script, fileset);

    const bool script_is_stored = FileSize(script) == definition.size() && FileLoad(script) == definition;
    run.ShredSources(script_is_stored ? script : xstring());
    run.TellWhatStays();
}

void RunDecryptFileset(const xstring& name, const RunOptions& options)
{
    // The encrypted fileset first: a name that finds nothing is missed as that file.
    const xstring fileset = DatasetPath(DatasetFile::EncryptedFileset, name);
    const xstring script = DatasetPath(DatasetFile::FilesetScript, name);
    RequireExisting(fileset);
    if (!IsBackupFile(fileset))
        throw velkarn_error("DATASET.ERR_NOT_BACKUP", xstring(fileset).shorten());

    const Run run(fileset, options);
    const StorageAgentPtr storage =
        OpenStorage(fileset, OpenMode::ReadOnly, run.MakeKey(key_rights::kDecrypt));
    const bool script_was_there = PathExists(script);
    const ExtractReport report =
        storage->GetRoot().ExtractAll({},
                                      {.replace = ReplaceUnlessChanged,
                                       .error = {},
                                       .progress = run.MakeProgress("DATASET.DECRYPTING_FILESET")},
                                      Durability::Synced);
    if (!report.complete())
        throw velkarn_error("DATASET.ERR_NEWER_FILES", run.ListPaths(report.skipped));

    const SecretBytes definition = storage->ReadDefinition();
    if (definition.empty())
        throw velkarn_error("DATASET.ERR_NO_DEFINITION");
    // A fileset that takes in its own folder has just brought its script back as an ordinary file.
    if (script_was_there || !PathExists(script))
        RestoreScript(script, fileset, definition);
    storage->Close();
    xfile::delete_file(fileset);
}

} // namespace velkarn::dslib
