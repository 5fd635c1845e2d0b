#pragma once

#include "base/xstring.h"
#include "suite/options.h"

/// Where the suite keeps its files. Every folder ends in "/".
namespace velkarn {

/// The name of the sub-folder of the program folder that holds the uploaders.
inline constexpr const char16_t* kUploaderFolder = u"Backup Uploaders";

/// The folder of the suite's programs.
const xstring& GetProgramDir();

/// Throws when the program folder lacks some of the catalogue's files, or lies on a removable drive without
/// "portable.tag". Once it has passed, it does nothing.
void CheckInstallation();

/// The programs lie beside "portable.tag", and keep all their data in their own folder.
bool IsPortableInstallation();

/// Makes the application-data folder the account's own even for the system account. Call it before the first
/// use of a setting.
void SetPerUserAppData(bool per_user);

xstring GetAppDataDir();
xstring GetMyDocuments();

/// `subfolder` of a layer's root: the product's data folder for the user's layer, else the program folder.
/// The folder is not created.
xstring GetCommonDataDir(OptionLayer layer, const xstring& subfolder);
xstring GetSettingsDir(OptionLayer layer);

/// These three are created when missing.
xstring GetLocalizationDir();
xstring GetBackupTargetDir();
xstring GetFilesetDir();

} // namespace velkarn
