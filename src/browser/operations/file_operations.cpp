#include "browser/operations/file_operations.h"

#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/messages.h"
#include "platform/file_io.h"
#include "suite/callbacks.h"

namespace velkarn::browser {
namespace {

xstring UniqueShortcutName(const xstring& folder, const xstring& target)
{
    const xstring base = JoinPath(folder, GetFileName(target) + u" - Shortcut");
    xstring path = base;
    for (unsigned number = 2; PathExists(path); ++number)
        path = Format(u"%s %u", base, number);
    return path;
}

} // namespace

std::vector<xstring> PathsFromElsewhere(std::vector<xstring> paths, const xstring& folder)
{
    std::erase_if(paths, [&](const xstring& path) { return IsSameFile(ParentDir(path), folder); });
    return paths;
}

void DeletePaths(const std::vector<xstring>& paths)
{
    auto working = ShowWorking("BROWSER.DELETING");
    ErrorHandler errors;
    for (const xstring& path : paths) {
        try {
            DeleteTree(path);
        } catch (const generic_error& error) {
            if (errors(path, error) == ErrorAction::Abort)
                throw user_abort();
        }
    }
    working.reset();
    errors.TellWhatWasIgnored();
}

void CreateShortcuts(const std::vector<xstring>& targets, const xstring& folder)
{
    for (const xstring& target : targets) {
        const xstring link = UniqueShortcutName(folder, target);
        Check(platform::MakeLink(link.native(), target.native()), link);
    }
}

} // namespace velkarn::browser
