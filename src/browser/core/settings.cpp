#include "browser/core/settings.h"

namespace velkarn::browser {

const Workspace& BrowserSettings()
{
    static const Workspace workspace(u"Velkarn Browser", u"Browser");
    return workspace;
}

xstring FolderSetting::Get() const
{
    const Bytes stored = BrowserSettings().GetBinary(section, name);
    return xstring::from_native(AsChars(stored));
}

void FolderSetting::Set(const xstring& folder) const
{
    BrowserSettings().WriteBinary(section, name, AsBytes(folder.native()));
}

} // namespace velkarn::browser
