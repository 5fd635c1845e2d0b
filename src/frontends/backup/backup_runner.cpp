#include "frontends/backup/backup_runner.h"

#include "base/path.h"
#include "dataset/lib/runs.h"
#include "dataset/lib/script.h"
#include "ui/runner.h"

namespace velkarn::frontends {

void RunBackupScript(const xstring& path, const StatisticsStyle& style)
{
    const dslib::BackupScript script = dslib::ReadBackupScript(path);
    if (const auto files = ShowStatisticsDialog(script.selection, style))
        RunLong(
            [&] { dslib::RunBackup(script.job, GetFileBaseName(path), *files, {.show_progress = true}); });
}

} // namespace velkarn::frontends
