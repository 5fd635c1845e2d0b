#include "browser/ui/explorer/folder_contents.h"

#include "base/drives.h"
#include "base/error.h"
#include "suite/options.h"
#include "suite/recognition.h"
#include "ui/file_types.h"

#include <algorithm>
#include <limits>

namespace velkarn::browser {
namespace {

std::uint32_t EntriesToExamine(const xstring& folder)
try {
    const auto limit = [](BooleanOption on, IntegerOption count) {
        return GetBooleanOption(on) ? static_cast<std::uint32_t>(GetIntegerOption(count)) : 0;
    };
    switch (folder.empty() ? DRIVE_KIND::NoRoot : GetDriveKind(folder)) {
    case DRIVE_KIND::Fixed: return limit(BooleanOption::ByContentsOnHdd, IntegerOption::MaxFilesToScanOnHdd);
    case DRIVE_KIND::FixedUsb:
    case DRIVE_KIND::RemovableUsb:
        return limit(BooleanOption::ByContentsOnRemovableDrive,
                     IntegerOption::MaxFilesToScanOnRemovableDrive);
    case DRIVE_KIND::CdRom: return limit(BooleanOption::ByContentsOnDvd, IntegerOption::MaxFilesToScanOnDvd);
    case DRIVE_KIND::Network:
        return limit(BooleanOption::ByContentsOnNetworkDrive, IntegerOption::MaxFilesToScanOnNetworkDrive);
    case DRIVE_KIND::RamDisk: return std::numeric_limits<std::uint32_t>::max();
    default: return 0;
    }
} catch (const generic_error&) {
    return 0;
}

} // namespace

FolderContents ReadFolderContents(const xstring& folder, const std::vector<xstring>& open_files)
{
    FolderContents contents{ListFileEntries(folder), {}};
    SortByName(contents.entries);
    const std::uint32_t examined = EntriesToExamine(folder);
    for (std::size_t position = 0; position < contents.entries.size(); ++position) {
        FileEntry& entry = contents.entries[position];
        if (entry.opens_as_folder || entry.kind == platform::FileKind::Special)
            continue;
        const bool named_as_ours = IsVelkarnFile(entry.path, RecognizeBy::Extension);
        const bool candidate =
            position < examined || named_as_ours || std::ranges::count(open_files, entry.path);
        if (!candidate || !IsStorageFile(entry.path))
            continue;
        const bool backup = IsBackupFile(entry.path);
        contents.storages[entry.path] = backup ? StorageKind::Backup : StorageKind::Container;
        if (!named_as_ours && entry.kind == platform::FileKind::File) {
            const FileType& type = FileTypeOf(backup ? "any.ebk" : "any.edc");
            entry.type_name = type.name;
            entry.icon = type.icon;
        }
    }
    return contents;
}

} // namespace velkarn::browser
