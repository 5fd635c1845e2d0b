#include "suite/option_tables.h"

#include "base/error.h"

namespace velkarn {
namespace {

constexpr BooleanOptionRow kBooleanOptions[] = {
    {BooleanOption::InstallationComplete, {"Velkarn", "", "Installation Complete"}, false},
    {BooleanOption::TipOfTheDay, {"Tip", "", "Tip of the Day"}, true},
    {BooleanOption::ShellCommandsInSubmenu, {"Velkarn", "", "Shell Commands in Submenu"}, false},
    {BooleanOption::EncryptDecryptShellCommand, {"Velkarn", "", "Encrypt/Decrypt Shell Command"}, true},
    {BooleanOption::EncryptDecryptHereShellCommand,
     {"Velkarn", "", "Encrypt/Decrypt Here Shell Command"},
     true},
    {BooleanOption::BackupRestoreShellCommand, {"Velkarn", "", "Backup/Restore Shell Command"}, true},
    {BooleanOption::BackupRestoreHereShellCommand,
     {"Velkarn", "", "Backup/Restore Here Shell Command"},
     true},
    {BooleanOption::BackupToShellCommand, {"Velkarn", "", "Backup To Shell Command"}, true},
    {BooleanOption::VerifyShellCommand, {"Velkarn", "", "Verify Shell Command"}, true},
    {BooleanOption::ByContentsOnHdd, {"Velkarn", "", "By Contents On HDD"}, true},
    {BooleanOption::ByContentsOnDvd, {"Velkarn", "", "By Contents On DVD"}, false},
    {BooleanOption::ByContentsOnNetworkDrive, {"Velkarn", "", "By Contents On Network Drive"}, false},
    {BooleanOption::ByContentsOnRemovableDrive, {"Velkarn", "", "By Contents On Removable Drive"}, true},
    {BooleanOption::ProcessDescriptionFiles, {"Velkarn", "", "Process DESCRIPT.ION"}, true},
    {BooleanOption::ProcessKeywordFiles, {"Velkarn", "", "Process KEYWORDS.#VR"}, true},
    {BooleanOption::CreateThumbnails, {"Velkarn", "", "Create Thumbnails"}, true},
    {BooleanOption::CombineFiles, {"Velkarn", "", "Combine Files"}, true},
    {BooleanOption::DoubleExtensions, {"Velkarn", "", "Double Extensions"}, false},
    {BooleanOption::KeepSourceFiles, {"Velkarn", "", "Keep Source Files"}, false},
    {BooleanOption::KeepContainer, {"Velkarn", "", "Keep Container"}, false},
    {BooleanOption::VerifyAfterEncryption, {"Velkarn", "", "Verify After Encryption"}, true},
    {BooleanOption::UpdateBackup, {"Velkarn", "", "Update Backup"}, true},
    {BooleanOption::AddDateToBackupName, {"Velkarn", "", "Add Date to Backup Name"}, true},
    {BooleanOption::SingleBrowserInstance, {"Velkarn", "", "Single Browser Instance"}, true},
    {BooleanOption::PasswordHidden, {"Key Manager", "Password", "Password Hidden"}, false},
    {BooleanOption::PasswordForcedState, {"Key Manager", "Password", "Password Forced State"}, false},
    {BooleanOption::PasswordForcedShown, {"Key Manager", "Password", "Password Forced Shown"}, false},
    {BooleanOption::ForcedReenter, {"Key Manager", "Password", "Forced Reenter"}, false},
    {BooleanOption::ReenteringPolicySpecified,
     {"Key Manager", "Password", "Reentering Policy Specified"},
     false},
    {BooleanOption::EnableBinaryKeys, {"Key Manager", "", "Enable Binary Keys"}, true},
    {BooleanOption::EnableDefaultKey, {"Key Manager", "", "Enable Default Key"}, false},
    {BooleanOption::EnableYubikeys, {"Key Manager", "", "Enable Yubikeys"}, true},
    {BooleanOption::EnableDriveScan, {"Key Manager", "", "Enable Drive Scan"}, true},
    {BooleanOption::IgnoreExtensions, {"Key Manager", "", "Ignore Extensions"}, false},
    {BooleanOption::RecurseSubdirs, {"Key Manager", "", "Recurse Subdirs"}, false},
    {BooleanOption::ShowVirtualKeyboard, {"Key Manager", "Password", "Show Virtual Keyboard"}, false},
    {BooleanOption::VirtualKeyboardForcedState,
     {"Key Manager", "Password", "Virtual Keyboard Forced State"},
     false},
    {BooleanOption::VirtualKeyboardForcedShown,
     {"Key Manager", "Password", "Virtual Keyboard Forced Shown"},
     true},
    {BooleanOption::SimpleYubikeyDialog, {"Key Manager", "Yubikey", "Simple Yubikey Dialog"}, true},
    {BooleanOption::FromCellarinOnly, {"Key Manager", "", "From Cellarin Only"}, false},
    {BooleanOption::ShredShellCommand, {"Shredder", "", "Shred Shell Command"}, true},
    {BooleanOption::CleanTempOnStartup, {"Shredder", "", "Clean Temp on startup"}, false},
    {BooleanOption::ReportAsyncErrors, {"Shredder", "", "Report Async Errors"}, true},
    {BooleanOption::FullNameObfuscation, {"Shredder", "", "Full Name Obfuscation"}, false},
    {BooleanOption::FerrowinInstallationComplete, {"Ferrowin", "", "Installation Complete"}, false},
    {BooleanOption::KeepSignedIn, {"Web Storage", "", "Keep signed in"}, true},
    {BooleanOption::DeleteAfterUpload, {"Web Storage", "Uploaders", "Delete After"}, false},
};

constexpr IntegerOptionRow kIntegerOptions[] = {
    {IntegerOption::Language, {"General", "", "Language"}, 1033},
    {IntegerOption::EncryptionProgressX, {"Progress", "", "Encryption Progress X"}, 30},
    {IntegerOption::EncryptionProgressY, {"Progress", "", "Encryption Progress Y"}, 30},
    {IntegerOption::CipherKeySize, {"General", "Cipher", "Key Size"}, 0},
    {IntegerOption::CipherBlockSize, {"General", "Cipher", "Block Size"}, 0},
    {IntegerOption::CipherRounds, {"General", "Cipher", "Rounds"}, 0},
    {IntegerOption::CipherScheme, {"General", "Cipher", "Scheme"}, 0},
    {IntegerOption::CipherChainingMode, {"General", "Cipher", "Chaining Mode"}, 4},
    {IntegerOption::CompressorScheme, {"General", "Compressor", "Scheme"}, 0},
    {IntegerOption::CompressionLevel, {"General", "Compressor", "Compression Level"}, 6},
    {IntegerOption::HashSize, {"General", "Hash Function", "Size"}, 0},
    {IntegerOption::HashPasses, {"General", "Hash Function", "Passes"}, 0},
    {IntegerOption::HashScheme, {"General", "Hash Function", "Scheme"}, 0},
    {IntegerOption::LastTip, {"Tip", "", "Last Tip"}, 0},
    {IntegerOption::DesktopIconDoubleClickAction, {"Velkarn", "", "Desktop Icon Double-click Action"}, 5},
    {IntegerOption::TrayIconDoubleClickAction, {"Velkarn", "", "Tray Icon Double-click Action"}, 1},
    {IntegerOption::PortableStartProgram, {"Velkarn", "Portable", "Start Program"}, 5},
    {IntegerOption::MaxFilesToScanOnHdd, {"Velkarn", "", "Max Files To Scan On HDD"}, 50},
    {IntegerOption::MaxFilesToScanOnDvd, {"Velkarn", "", "Max Files To Scan On DVD"}, 10},
    {IntegerOption::MaxFilesToScanOnNetworkDrive, {"Velkarn", "", "Max Files To Scan On Network Drive"}, 10},
    {IntegerOption::MaxFilesToScanOnRemovableDrive,
     {"Velkarn", "", "Max Files To Scan On Removable Drive"},
     20},
    {IntegerOption::MinSizeToCreateThumbnails, {"Velkarn", "", "Min Size to Create Thumbnails"}, 64},
    {IntegerOption::MaxSizeToCreateThumbnails, {"Velkarn", "", "Max Size to Create Thumbnails"}, 16384},
    {IntegerOption::ThumbnailJpegQuality, {"Velkarn", "", "Thumbnail JPEG Quality"}, 60},
    {IntegerOption::CompressionStrategy, {"Velkarn", "Storage", "Compression Strategy"}, 2},
    {IntegerOption::KeySelectorKeyWidth, {"Key Manager", "", "Key Selector Key cx"}, 0},
    {IntegerOption::KeySelectorDateWidth, {"Key Manager", "", "Key Selector Date cx"}, 0},
    {IntegerOption::KeySelectorCommentWidth, {"Key Manager", "", "Key Selector Comment cx"}, 0},
    {IntegerOption::VirtualKeyboardSize, {"Key Manager", "Password", "Virtual Keyboard Size"}, 2},
    {IntegerOption::PasswordDialogX, {"Key Manager", "Password", "Password Dialog X"}, 0},
    {IntegerOption::PasswordDialogY, {"Key Manager", "Password", "Password Dialog Y"}, 0},
    {IntegerOption::ShreddingPasses, {"Shredder", "", "Default Number of Passes"}, 1},
};

constexpr StringOptionRow kStringOptions[] = {
    {StringOption::DontCompressExtensions, {"General", "", "Dont Compress Extensions"}, ""},
    {StringOption::TargetBackupDirectory, {"Velkarn", "", "Target Backup Directory"}, ""},
    {StringOption::BackupScriptDirectory, {"Velkarn", "", "Backup Script Directory"}, ""},
    {StringOption::FilesetDirectory, {"Velkarn", "", "Fileset Directory"}, ""},
    {StringOption::CombinedName, {"Velkarn", "", "Combined Name"}, "Encrypted Data"},
    {StringOption::CombinedBackupName, {"Velkarn", "", "Combined Backup Name"}, "Backup"},
    {StringOption::DefaultKeyFile, {"Key Manager", "", "Default Key File"}, ""},
    {StringOption::RecentKeyDirs, {"Key Manager", "", "Recent Key Dirs"}, ""},
    {StringOption::LastUsedKeyFile, {"Key Manager", "", "Last Used Key File"}, ""},
    {StringOption::LastAccessedLogDir, {"Key Manager", "Yubikey", "Last Accessed Log Dir"}, ""},
    {StringOption::LastAccessedListDir, {"Key Manager", "Yubikey", "Last Accessed List Dir"}, ""},
    {StringOption::VirtualKeyboard, {"Key Manager", "Password", "Virtual Keyboard"}, ""},
    {StringOption::NimbrelRefreshToken, {"Web Storage", "Backup Uploaders", "Nimbrel Refresh Token"}, ""},
    {StringOption::StratelRefreshToken, {"Web Storage", "Backup Uploaders", "Stratel Refresh Token"}, ""},
    {StringOption::CirrantAccessToken, {"Web Storage", "Backup Uploaders", "Cirrant Access Token"}, ""},
    {StringOption::LastUsedUploader, {"Web Storage", "Uploaders", "Last Used"}, ""},
    {StringOption::UploaderNimbrelRefreshToken, {"Web Storage", "Uploaders", "Nimbrel Refresh Token"}, ""},
    {StringOption::UploaderStratelRefreshToken, {"Web Storage", "Uploaders", "Stratel Refresh Token"}, ""},
    {StringOption::UploaderCirrantAccessToken, {"Web Storage", "Uploaders", "Cirrant Access Token"}, ""},
    {StringOption::StorageNimbrelRefreshToken,
     {"Web Storage", "Storage Handlers", "Nimbrel Refresh Token"},
     ""},
    {StringOption::StorageStratelRefreshToken,
     {"Web Storage", "Storage Handlers", "Stratel Refresh Token"},
     ""},
    {StringOption::StorageCirrantAccessToken,
     {"Web Storage", "Storage Handlers", "Cirrant Access Token"},
     ""},
};

constexpr BinaryOptionRow kBinaryOptions[] = {
    {BinaryOption::Cipher, {"General", "Default Components", "Cipher"}},
    {BinaryOption::Compressor, {"General", "Default Components", "Compressor"}},
    {BinaryOption::HashFunction, {"General", "Default Components", "Hash Function"}},
    {BinaryOption::ContainerAgent, {"Velkarn", "File Storage", "Agent"}},
    {BinaryOption::ContainerHandler, {"Velkarn", "File Storage", "Handler"}},
    {BinaryOption::BackupAgent, {"Velkarn", "Backup Storage", "Agent"}},
    {BinaryOption::BackupHandler, {"Velkarn", "Backup Storage", "Handler"}},
};

template <class Row, std::size_t Count, class Id>
const Row& FindRow(const Row (&rows)[Count], Id id)
{
    for (const Row& row : rows)
        if (row.id == id)
            return row;
    throw app_error(u"There is no option %d.", id);
}

} // namespace

const BooleanOptionRow& FindOption(BooleanOption id)
{
    return FindRow(kBooleanOptions, id);
}

const IntegerOptionRow& FindOption(IntegerOption id)
{
    return FindRow(kIntegerOptions, id);
}

const StringOptionRow& FindOption(StringOption id)
{
    return FindRow(kStringOptions, id);
}

const BinaryOptionRow& FindOption(BinaryOption id)
{
    return FindRow(kBinaryOptions, id);
}

} // namespace velkarn
