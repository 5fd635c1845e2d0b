#pragma once

#include "passwords/database/database_file.h"

/// The commands of the File menu, with their questions.
namespace velkarn::passwords {

std::optional<xstring> BrowseDatabaseFile();

void BackupDatabase(const DatabaseFile& database);
/// `on_restored` is called as soon as the keys are those of the copy.
void RestoreDatabase(DatabaseFile& database, const std::function<void()>& on_restored);
void ExportDatabase(const DatabaseFile& database);

/// These two say whether the program may end.
bool ConfirmDiscard();
bool SaveForExit(DatabaseFile& database);

} // namespace velkarn::passwords
