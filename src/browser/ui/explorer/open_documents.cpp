#include "browser/ui/explorer/open_documents.h"

#include "base/file_system.h"
#include "base/path.h"
#include "browser/ui/app/browser_app.h"
#include "suite/velkarn_error.h"

namespace velkarn::browser {

void RequireNoOpenDocument(const std::vector<xstring>& paths)
{
    for (const xstring& open : BrowserApp().OpenPaths()) {
        if (!FileExists(open))
            continue;
        const xstring real = RealPath(open);
        for (const xstring& path : paths)
            if (IsPathWithin(open, path) || (PathExists(path) && IsPathWithin(real, WithRealParent(path))))
                throw velkarn_error("BROWSER.ERR_ALREADY_OPEN", open);
    }
}

} // namespace velkarn::browser
