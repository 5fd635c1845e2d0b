#include "passwords/database_commands.h"

#include "base/file_system.h"
#include "base/path.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

namespace velkarn::passwords {
namespace {

std::optional<xstring> ChooseTargetFolder()
{
    return ChooseFolder(Text("BROWSER.TARGET_FOLDER_TITLE"));
}

} // namespace

std::optional<xstring> BrowseDatabaseFile()
{
    return ChooseFileToOpen(
        {Text("CELLARIN.TITLE_DLG_RESTORE"), {{Text("CELLARIN.DATABASE_FILES"), "*.edb"}}});
}

void BackupDatabase(const DatabaseFile& database)
{
    if (database.modified() && !AskOkCancel(Text("CELLARIN.QUE_INCOMPLETE_BACKUP")))
        return;
    const std::optional<xstring> folder = ChooseTargetFolder();
    if (!folder)
        return;
    const xstring target = GetDatabaseBackupPath(database.location().path, *folder);
    if (PathExists(target) && !AskOkCancel(Text("CELLARIN.QUE_DB_EXISTS", GetFileName(target))))
        return;
    RunLong([&] { database.Backup(target); });
    ShowMessage(Text("CELLARIN.BACKUP_DONE", target));
}

void RestoreDatabase(DatabaseFile& database, const std::function<void()>& on_restored)
{
    if (database.modified() && !ConfirmDiscard())
        return;
    const std::optional<xstring> copy = BrowseDatabaseFile();
    if (!copy)
        return;
    RunLong([&] { database.Restore(*copy); });
    on_restored();
    ShowMessage(Text("CELLARIN.RESTORE_DONE"));
}

void ExportDatabase(const DatabaseFile& database)
{
    const std::optional<xstring> folder = ChooseTargetFolder();
    if (!folder)
        return;
    RunLong([&] { database.Export(*folder); });
    ShowMessage(Text("CELLARIN.EXPORT_DONE", *folder));
}

bool ConfirmDiscard()
{
    return AskOkCancel(Text("CELLARIN.QUE_DISCARD"), {Severity::Question});
}

bool SaveForExit(DatabaseFile& database)
{
    if (database.items_deleted() && !AskOkCancel(Text("CELLARIN.WARN_ITEMS_DELETED")))
        return false;
    if (database.modified())
        RunLong([&] { database.Save(); });
    return true;
}

} // namespace velkarn::passwords
