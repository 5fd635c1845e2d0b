// Decrypt, Restore and Verify.

#include "base/file_system.h"
#include "base/xfile.h"
#include "browser/operations/operation_steps.h"
#include "platform/file_io.h"
#include "suite/callbacks.h"
#include "suite/catalogue.h"
#include "suite/options.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"

namespace velkarn::browser {
namespace {

/// Returns whether everything was written. An empty folder stands for the places of origin.
bool Extract(IEncryptedDirectory& root, const xstring& folder, Durability durability)
{
    zad::ReplaceCallbackClass replace;
    ProgressReporter progress(GetMessageText("COMMON.DECRYPTION_PROGRESS"));
    return root.ExtractAll(folder, {.replace = std::ref(replace), .progress = std::ref(progress)}, durability)
        .complete();
}

/// Not when another program has it open, or has added to it since we read its directory.
bool DeleteIfUntouched(const xstring& path, const FileStatus& before)
{
    const auto locked = platform::OpenFile(path.native(), {.share = Share::None});
    const FileStatus now = locked ? platform::Stat(locked->get()).value_or({}) : FileStatus();
    if (now.id != before.id || now.size != before.size || now.modified != before.modified)
        return false;
    xfile::delete_file(path);
    return true;
}

} // namespace

OperationResult DecryptContainers(const std::vector<xstring>& containers, const xstring& folder,
                                  const OperationContext& context)
{
    const OperationKeys keys(context);
    const bool keep = GetBooleanOption(BooleanOption::KeepContainer);
    std::vector<xstring> still_needed, in_use;
    for (const xstring& path : containers) {
        RequireNotOpen(path, context);
        const FileStatus before = GetFileStatus(path, Links::Follow);
        const StorageAgentPtr storage = OpenStorage(path, OpenMode::ReadOnly, keys.callback());
        const bool deleting = !keep && !storage->GetProperties().Has(storage_attribute::kBackup);
        bool complete = true;
        for (const TargetNumber target : storage->GetTargets())
            complete &= Extract(storage->GetRoot(target), target == 0 ? folder : xstring(),
                                deleting ? Durability::Synced : Durability::Cached);
        storage->Close();

        if (deleting && !complete)
            still_needed.push_back(path);
        else if (deleting && !DeleteIfUntouched(path, before))
            in_use.push_back(path);
    }
    OperationResult result{.storages = containers};
    result.Warn("BROWSER.WARN_CONTAINER_KEPT", still_needed);
    result.Warn("BROWSER.WARN_CONTAINER_IN_USE", in_use);
    return result;
}

OperationResult RestoreBackups(const std::vector<xstring>& backups, const OperationContext& context)
{
    const OperationKeys keys(context);
    for (const xstring& path : backups) {
        RequireNotOpen(path, context);
        if (IsContainerFile(path))
            throw velkarn_error("BROWSER.ERR_NOT_BACKUP", path);
        Extract(OpenStorage(path, OpenMode::ReadOnly, keys.callback())->GetRoot(), {}, Durability::Cached);
    }
    return {.storages = backups};
}

OperationResult VerifyStorages(const std::vector<xstring>& storages)
{
    OperationResult result;
    for (const xstring& path : storages) {
        try {
            if (!ReadStorageIds(path))
                throw velkarn_error("ERR.NOT_CONTAINER");
            VerifyWithProgress(path);
            result.storages.push_back(path);
        } catch (const generic_error& error) {
            if (error.is_user_abort())
                throw;
            const xstring reason = error.message();
            result.warnings.push_back(reason.contains(path) ? reason : reason + u'\n' + path);
        }
    }
    return result;
}

} // namespace velkarn::browser
