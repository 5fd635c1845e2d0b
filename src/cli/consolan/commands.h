#pragma once

#include "cli/consolan/run_settings.h"

/// Each command has a file of its own. One that returns has succeeded.
namespace velkarn::consolan {

/// "Bd".
void RunBackupDataset(const RunSettings& run);
/// "Fe".
void EncryptFileset(const RunSettings& run);
/// "Fd".
void DecryptFileset(const RunSettings& run);
/// "E" and "B".
void EncryptOrBackup(const RunSettings& run);
/// "D" and "R".
void DecryptOrRestore(const RunSettings& run);

} // namespace velkarn::consolan
