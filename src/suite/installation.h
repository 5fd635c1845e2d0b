#pragma once

#include "base/xstring.h"

namespace velkarn {

/// Lists the product's class with the loader. The components are built in, so a program that has them is
/// completely installed.
void RegisterInstalledProduct();

/// Completes an incomplete installation: a portable one loses its download marks, for a desktop one the
/// completion program runs. Throws when that cannot be started. A portable installation counts as complete
/// when an option says so, a desktop one when the loader knows the product's class.
void FinishInstallation();

/// Removes the file's extended attributes of the "user." kind, as far as it can.
void RemoveDownloadMarks(const xstring& path);

/// Runs the settings panel and returns when it has ended. A program with windows calls this off its GUI
/// thread.
void OpenCryptoSettings();

/// Cellarin also ships with Ferrowin. These say whose main program lies beside it.
bool IsVelkarnInstalled();
bool IsFerrowinInstalled();

/// FinishInstallation for Ferrowin.
void CompleteFerrowinInstallation();

} // namespace velkarn
