#include "browser/core/explorer_doc.h"

#include "base/drives.h"
#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/settings.h"
#include "suite/folders.h"

namespace velkarn::browser {

void CExplorerDoc::SetFolder(const xstring& folder)
{
    folder_ = WithoutTrailingSlash(folder);
    if (!IsPortableInstallation() && setting::kRememberExploredPath.Get())
        setting::kLastExploredPath.Set(folder_);
    for (const auto& listener : listeners_)
        listener();
}

void CExplorerDoc::SelectInitialFolder()
{
    if (IsPortableInstallation())
        return SetFolder(GetMountPoint(GetProgramDir()));
    const xstring last = setting::kRememberExploredPath.Get() ? setting::kLastExploredPath.Get() : xstring();
    SetFolder(IsAbsolutePath(last) && DirExists(last) ? last : xstring());
}

void CExplorerDoc::OnViewParentFolder()
{
    SetFolder(folder_.empty() || IsRootDir(folder_) ? xstring() : ParentDir(folder_));
}

} // namespace velkarn::browser
