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

std::set<xstring> PathListSetting::Get() const
{
    const auto paths =
        xstring::from_utf16le(BrowserSettings().GetBinary(section, name)).split(xstring(1, u'\0'));
    return {paths.begin(), paths.end()};
}

void PathListSetting::Set(const std::set<xstring>& paths) const
{
    const xstring list = Join({paths.begin(), paths.end()}, xstring(1, u'\0')) + xstring(2, u'\0');
    BrowserSettings().WriteBinary(section, name, list.utf16le());
}

} // namespace velkarn::browser
