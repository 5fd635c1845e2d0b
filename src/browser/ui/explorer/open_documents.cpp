#include "browser/ui/explorer/open_documents.h"

#include "base/file_system.h"
#include "base/path.h"
#include "browser/ui/app/browser_app.h"
#include "suite/velkarn_error.h"

namespace velkarn::browser {

void RequireNoOpenDocument(const std::vector<xstring>& paths)
{
    for (const xstring& open : BrowserApp().OpenPaths()) {
        // A new container has no name before its first commit, but its folder holds what it has so far.
        xstring real = open;
        try {
            real = FileExists(open) ? RealPath(open) : WithRealParent(open);
        } catch (const generic_error&) {
            // Its folder has gone: the path as it stands is all there is to compare.
        }
        for (const xstring& path : paths)
            if (IsPathWithin(open, path) || (PathExists(path) && IsPathWithin(real, WithRealParent(path))))
                throw velkarn_error("BROWSER.ERR_ALREADY_OPEN", open);
    }
}

} // namespace velkarn::browser
