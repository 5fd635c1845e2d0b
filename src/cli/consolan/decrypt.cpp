#include "base/file_system.h"
#include "base/path.h"
#include "cli/consolan/commands.h"
#include "cli/consolan/run_callbacks.h"
#include "cli/stop_request.h"
#include "suite/recognition.h"
#include "suite/storage_access.h"
#include "suite/velkarn_error.h"

namespace velkarn::consolan {
namespace {

void RequireKind(const xstring& path, StorageKind wanted)
{
    if (!PathExists(path))
        throw velkarn_error("CONSOLAN.ERR_CONTAINER_NOT_FOUND", path);
    if (!IsStorageFile(path))
        throw velkarn_error("ERR.NOT_CONTAINER", path);
    const bool backup = IsBackupFile(path);
    if (backup != (wanted == StorageKind::Backup))
        throw velkarn_error(backup ? "CONSOLAN.ERR_IS_BACKUP" : "CONSOLAN.ERR_NOT_BACKUP", path);
}

/// Empty for a restore in place. An empty value of "T" is more likely an unset variable, and never means
/// that.
xstring TargetFolder(const Switches& switches, StorageKind kind)
{
    if (kind == StorageKind::Backup && !switches.has("T"))
        return {};
    const xstring target = WithoutTrailingSlash(switches.text("T"));
    if (target.empty())
        throw velkarn_error("CONSOLAN.ERR_NO_TARGET_DIR");
    if (PathExists(target) && !(DirExists(target) && IsDirWritable(target)))
        throw velkarn_error("CONSOLAN.ERR_TARGET_DIR_NOT_ACCESSIBLE", target);
    return NormalPath(target);
}

} // namespace

void DecryptOrRestore(const RunSettings& run)
{
    const bool restore = run.switches.has("R");
    const StorageKind kind = restore ? StorageKind::Backup : StorageKind::Container;
    const xstring path = run.switches.text(restore ? "R" : "D");
    RequireKind(path, kind);
    const xstring target = TargetFolder(run.switches, kind);

    const StorageAgentPtr storage =
        OpenStorage(path, OpenMode::ReadOnly, MakeRunKeyCallback(run, key_rights::kDecrypt));
    if (restore && !storage->ReadDefinition().empty())
        throw velkarn_error("CONSOLAN.ERR_CANT_DECRYPT_FILESET", path);

    WatchForStopRequest();
    // Only now, so that a wrong key leaves nothing behind.
    if (!target.empty())
        DirCreate(target);
    storage->GetRoot().ExtractAll(target, MakeTransferCallbacks(run));
    storage->Close();
}

} // namespace velkarn::consolan
