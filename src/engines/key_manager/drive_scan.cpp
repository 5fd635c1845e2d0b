#include "engines/key_manager/drive_scan.h"

#include "base/drives.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "keys/key_file.h"
#include "platform/mounts.h"

#include <algorithm>
#include <iterator>

namespace velkarn {
namespace {

std::vector<DirEntry> ListReadable(const xstring& folder)
{
    try {
        return ListDir(folder);
    } catch (const win_error&) {
        return {};
    }
}

void Collect(const xstring& folder, PromptFlags flags, std::vector<xstring>& found)
{
    for (const DirEntry& entry : ListReadable(folder)) {
        const xstring path = JoinPath(folder, entry.name);
        if (entry.kind == FileKind::Folder) {
            if ((flags & prompt_flag::kRecurseSubdirs) && !platform::IsPseudoFileSystem(path.native()))
                Collect(path, flags, found);
        } else if (entry.kind == FileKind::File) {
            const bool named_as_key = xstring_nocase(GetFileExt(entry.name)) == xstring(kKeyFileExtension);
            if ((named_as_key || (flags & prompt_flag::kIgnoreExtensions)) && LoadKeyFile(path))
                found.push_back(path);
        }
    }
}

} // namespace

std::vector<xstring> FindKeyFiles(const xstring& folder, PromptFlags flags)
{
    std::vector<xstring> found;
    Collect(folder, flags, found);
    return found;
}

std::vector<xstring> FindKeyFilesOnDrives(PromptFlags flags)
{
    std::vector<xstring> found;
    for (const platform::Mount& mount : platform::ListMounts().value_or({})) {
        const DRIVE_KIND kind = GetDriveKind(mount);
        if (!mount.bind && (kind == DRIVE_KIND::Removable || kind == DRIVE_KIND::RemovableUsb))
            std::ranges::move(FindKeyFiles(xstring::from_native(mount.point), flags),
                              std::back_inserter(found));
    }
    return found;
}

} // namespace velkarn
