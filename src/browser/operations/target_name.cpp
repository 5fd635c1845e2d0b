#include "browser/operations/target_name.h"

#include "base/file_system.h"
#include "base/path.h"
#include "browser/operations/operation_steps.h"
#include "suite/callbacks.h"
#include "suite/catalogue.h"
#include "suite/options.h"

#include <algorithm>

namespace velkarn::browser {
namespace {

xstring ExtensionOf(StorageKind kind)
{
    return kind == StorageKind::Backup ? u".ebk" : u".edc";
}

bool MayReplace(const xstring& path, const FileStatus& status, const std::vector<xstring>& untouchable)
{
    const xstring real = WithRealParent(path);
    // The identity also catches another spelling on a file system that ignores case.
    const auto covers = [&](const xstring& kept) {
        return IsPathWithin(real, WithRealParent(kept)) || IsSameFile(path, kept);
    };
    return status.kind != FileKind::Folder && std::ranges::none_of(untouchable, covers);
}

ReplaceButton AskAbout(const xstring& name, const FileStatus& status, bool may_replace)
{
    using enum ReplaceButton;
    return ShowReplaceDialog({
        .title = GetMessageText("ZAD.TITLE_CONT"),
        .line1 = GetMessageText("ZAD.FIRST_LINE", name),
        .info1 = FormatFileInfo(status.modified.seconds, status.size),
        .buttons = {may_replace ? Replace : None, Rename, Versioned, None, None, Cancel},
    });
}

} // namespace

xstring StorageNameFor(const xstring& source, StorageKind kind)
{
    const bool whole_name = GetBooleanOption(BooleanOption::DoubleExtensions);
    return (whole_name ? GetFileName(source) : GetFileBaseName(source)) + ExtensionOf(kind);
}

xstring AskCombinedName(StorageKind kind, const OperationContext& context)
{
    const auto option =
        kind == StorageKind::Backup ? StringOption::CombinedBackupName : StringOption::CombinedName;
    const std::optional<xstring> name = context.ask_name(GetStringOption(option), kind);
    if (!name)
        throw user_abort();
    SetStringOption(option, *name);
    return *name + ExtensionOf(kind);
}

TargetFile ConfirmTargetName(const xstring& folder, xstring name, const std::vector<xstring>& untouchable,
                             const OperationContext& context)
{
    for (;;) {
        const xstring path = JoinPath(folder, name);
        const std::optional<FileStatus> status = FindFileStatus(path);
        if (!status)
            return {path};
        const bool may_replace = MayReplace(path, *status, untouchable);
        const ReplaceButton answer = AskAbout(name, *status, may_replace);
        if (answer == ReplaceButton::Replace && may_replace) {
            RequireNotOpen(path, context);
            return {path, true};
        }
        if (answer == ReplaceButton::Versioned)
            return {UniqueFileName(path)};
        const auto typed = answer == ReplaceButton::Rename ? ShowRenameDialog(name) : std::nullopt;
        if (!typed)
            throw user_abort();
        name = *typed;
    }
}

} // namespace velkarn::browser
