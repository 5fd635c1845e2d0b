#pragma once

#include "ui/statistics/statistics_dialog.h"

namespace velkarn::frontends {

/// Reads the script, counts its files in the statistics window and, unless the user cancels there, runs it.
void RunBackupScript(const xstring& path, const StatisticsStyle& style);

} // namespace velkarn::frontends
