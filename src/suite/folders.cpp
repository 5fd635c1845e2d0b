#include "suite/folders.h"

#include "base/drives.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "base/targets.h"

#include <atomic>

namespace velkarn {
namespace {

std::atomic<bool> per_user_app_data{false};

bool IsCarriedAround(DRIVE_KIND kind)
{
    return kind == DRIVE_KIND::FixedUsb || kind == DRIVE_KIND::RemovableUsb ||
           kind == DRIVE_KIND::Removable || kind == DRIVE_KIND::CdRom;
}

xstring Created(const xstring& folder, unsigned mode = kOrdinaryFolderMode)
{
    if (!DirExists(folder))
        DirCreate(folder, mode);
    return WithTrailingSlash(folder);
}

xstring ChosenFolder(StringOption option, const xstring& below_documents, unsigned mode = kOrdinaryFolderMode)
{
    const xstring chosen = GetStringOption(option, OptionLayer::User);
    return chosen.empty() ? Created(Created(GetMyDocuments()) + below_documents, mode) : Created(chosen);
}

} // namespace

const xstring& GetProgramDir()
{
    static const xstring folder = [] {
        // The uploaders lie one level down, and share the texts and settings of the other programs.
        const xstring own = ParentDir(GetProgramPath());
        return WithTrailingSlash(GetFileName(own) == kUploaderFolder ? ParentDir(own) : own);
    }();
    return folder;
}

void CheckInstallation()
{
    IsPortableInstallation();
}

bool IsPortableInstallation()
{
    static const bool portable =
        IsCarriedAround(GetDriveKind(GetProgramDir())) || PathExists(GetProgramDir() + u"portable.tag");
    return portable;
}

void SetPerUserAppData(bool per_user)
{
    per_user_app_data = per_user;
}

xstring GetAppDataDir()
{
    return GetTargetPath(!per_user_app_data && IsSystemAccount() ? TARGETS::CommonAppData : TARGETS::AppData);
}

xstring GetMyDocuments()
{
    return GetTargetPath(TARGETS::Documents);
}

xstring GetCommonDataDir(OptionLayer layer, const xstring& subfolder)
{
    const bool in_profile = layer == OptionLayer::User && !IsPortableInstallation();
    const xstring root = in_profile ? GetAppDataDir() + u"Ombrelik/Velkarn Common Data/" : GetProgramDir();
    return WithTrailingSlash(NormalPath(root + subfolder));
}

xstring GetSettingsDir(OptionLayer layer)
{
    if (layer == OptionLayer::User)
        return GetCommonDataDir(layer, u"Settings");
    return GetCommonDataDir(layer, layer == OptionLayer::Default ? u"Settings/Default" : u"Settings/Forced");
}

xstring GetLocalizationDir()
{
    return Created(GetProgramDir() + u"Localization");
}

xstring GetBackupTargetDir()
{
    return ChosenFolder(StringOption::TargetBackupDirectory, u"My Backups");
}

xstring GetFilesetDir()
{
    // The key database lies in the same "Velkarn Data", whichever program comes first.
    return ChosenFolder(StringOption::FilesetDirectory, u"Velkarn Data/Encrypted Filesets",
                        kPrivateFolderMode);
}

} // namespace velkarn
