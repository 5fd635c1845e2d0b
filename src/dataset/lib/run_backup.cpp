#include "base/file_system.h"
#include "base/system.h"
#include "components/key_identifiers.h"
#include "dataset/lib/locations.h"
#include "dataset/lib/run.h"
#include "suite/callbacks.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"

#include <ctime>

namespace velkarn::dslib {
namespace {

xstring Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Format(u"%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

xstring BaseName(naming scheme, const xstring& name)
{
    return scheme == naming::name ? name : scheme == naming::date ? Today() : name + u' ' + Today();
}

StorageAgentPtr OpenOutput(const BackupOutput& output, const backup_job& job, const Run& run)
{
    if (output.action == name_conflict::update)
        return OpenStorage(output.path, OpenMode::Update, run.MakeKey(key_rights::kModify, job));
    return CreateStorage(output.path, StorageKind::Backup, run.MakeKey(key_rights::kCreate, job),
                         output.action == name_conflict::replace ? IfExists::Replace : IfExists::Fail);
}

ErrorPolicy PolicyOf(error_policy policy)
{
    return policy == error_policy::ignore  ? ErrorPolicy::Ignore
           : policy == error_policy::abort ? ErrorPolicy::Abort
                                           : ErrorPolicy::Ask;
}

} // namespace

BackupOutput ChooseBackupOutput(const backup_job& job, const xstring& name)
{
    const xstring path = GetTargetFolder(job) + BaseName(job.naming, name) + u".ebk";
    if (!PathExists(path))
        return {path};
    if (job.is_uploader() || job.name_conflict == name_conflict::replace)
        return {path, name_conflict::replace};
    if (job.name_conflict == name_conflict::update && IsBackupFile(path))
        return {path, name_conflict::update};
    return {UniqueFileName(path)};
}

xstring RunBackup(const backup_job& job, const xstring& name, const FileList& files,
                  const RunOptions& options)
{
    const BackupOutput output = ChooseBackupOutput(job, name);
    Run run(output.path, options);
    run.RequireSomethingFound(files);
    // With the sources unplugged, or shredded by the last run, the old backup may be the only copy.
    if (output.action == name_conflict::replace && !job.is_uploader() && files.objects.empty())
        throw velkarn_error("DATASET.ERR_NOTHING_TO_STORE", output.path);
    const bool shred = job.shred_after && !job.is_uploader();

    const StorageAgentPtr storage = OpenOutput(output, job, run);
    ErrorHandler handler(PolicyOf(job.process_errors));
    const auto on_error = [&](const xstring& object, const generic_error& error) {
        try {
            return handler(object, error);
        } catch (const nobody_to_ask&) {
            // The error itself is what the user must learn, and the script's setting is why the run stopped.
            const xstring text = error.message();
            throw velkarn_error("DATASET.ERR_NOBODY_TO_ASK_ABOUT_ERROR",
                                text.contains(object) ? text : object + u'\n' + text);
        }
    };
    try {
        run.Add(*storage, files, "DATASET.BACKING_UP", on_error);
        run.Finish(*storage, shred);
    } catch (const generic_error&) {
        // A run that is cancelled or fails later has still left these out.
        handler.TellWhatWasIgnored();
        throw;
    }
    handler.TellWhatWasIgnored();

    if (job.is_uploader() && !RunProgram(GetUploaderDir() + job.target_dir, {output.path}))
        throw velkarn_error("DATASET.ERR_UPLOADER_NOT_STARTED", output.path);
    if (shred)
        run.ShredSources();
    run.TellWhatStays();
    return output.path;
}

} // namespace velkarn::dslib
