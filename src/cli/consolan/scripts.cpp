#include "base/path.h"
#include "base/system.h"
#include "cli/consolan/commands.h"
#include "cli/consolan/run_callbacks.h"
#include "dataset/lib/locations.h"
#include "dataset/lib/runs.h"
#include "dataset/lib/script.h"
#include "suite/velkarn_error.h"

namespace velkarn::consolan {
namespace {

dslib::RunOptions OptionsOf(const RunSettings& run)
{
    // A scheduler learns from the exit code alone that originals were kept, as with -S.
    dslib::RunOptions options{.progress = GoOnUnlessStopped, .fail_when_originals_kept = true};
    const KeyPreset& key = run.key;
    if (!key.password.empty() || !key.key_file.empty() || !key.key_name.empty() ||
        key.yubikey != YubikeyUse::None)
        options.key = key;
    return options;
}

void RequireUser()
{
    if (IsSystemAccount())
        throw velkarn_error("CONSOLAN.ERR_FILESET_NO_USER");
}

} // namespace

void RunBackupDataset(const RunSettings& run)
{
    xstring path = run.switches.text("Bd");
    if (!path.contains(u'/'))
        path.insert(dslib::GetBackupScriptDir());
    if (GetFileExt(path).empty())
        path += dslib::ExtensionOf(dslib::DatasetFile::BackupScript);

    const dslib::BackupScript script = dslib::ReadBackupScript(path);
    dslib::RunBackup(script.job, GetFileBaseName(path), dslib::GetFileList(script.selection), OptionsOf(run));
}

void EncryptFileset(const RunSettings& run)
{
    RequireUser();
    const xstring name = run.switches.text("Fe");
    const dslib::Selection selection =
        dslib::ReadFilesetScript(dslib::DatasetPath(dslib::DatasetFile::FilesetScript, name));
    dslib::RunEncryptFileset(name, dslib::GetFileList(selection), OptionsOf(run));
}

void DecryptFileset(const RunSettings& run)
{
    RequireUser();
    dslib::RunDecryptFileset(run.switches.text("Fd"), OptionsOf(run));
}

} // namespace velkarn::consolan
