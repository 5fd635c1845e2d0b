#include "suite/folders.h"

#include "base/drives.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "base/targets.h"
#include "base/wildcards.h"
#include "suite/catalogue.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <atomic>

namespace velkarn {
namespace {

std::atomic<bool> per_user_app_data{false};

constexpr const char16_t* kPortableTag = u"portable.tag";
constexpr const char16_t* kIncompleteInstallation =
    u"Velkarn is not completely installed: its folder lacks these files. Install Velkarn again.";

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
    static std::atomic<bool> checked{false};
    if (checked)
        return;
    // Without all of its texts a program shows their keys in place of its menus and messages.
    const xstring texts = GetProgramDir() + u"Localization/";
    std::vector<xstring_nocase> present;
    if (DirExists(texts))
        for (const xstring& path : ResolveWildcards(texts + u"*.409", ListKind::Files, LetterCase::Ignore))
            present.push_back(GetFileName(path));
    std::vector<xstring> missing;
    for (const xstring& name : xstring(VELKARN_MESSAGE_FILES).split(u" "))
        if (std::ranges::find(present, xstring_nocase(name)) == present.end())
            missing.push_back(texts + name);
    if (!missing.empty()) {
        // Where the file of this very text is one of those missing, the refusal must still be read.
        if (!FindMessage(u"ERR.INVALID_INSTALLATION").found)
            throw app_error(xstring(kIncompleteInstallation) + u'\n' + AbridgeLines(missing));
        throw velkarn_error("ERR.INVALID_INSTALLATION", AbridgeLines(missing));
    }
    // A drive that is carried from one computer to another must say so, since the data then lies beside the
    // programs and not in the user's profile.
    if (!IsPortableInstallation() && IsCarriedAround(GetDriveKind(GetProgramDir())))
        throw velkarn_error("ERR.REMOVABLE_DRIVE", GetProgramDir() + kPortableTag);
    checked = true;
}

bool IsPortableInstallation()
{
    static const bool portable = PathExists(GetProgramDir() + kPortableTag);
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
