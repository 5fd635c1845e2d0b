// The explorer's commands between files and containers or backups.

#include "browser/core/settings.h"
#include "browser/operations/pellam_request.h"
#include "browser/operations/storage_operations.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/dialogs/name_dialogs.h"
#include "browser/ui/explorer/explorer_view.h"
#include "browser/ui/explorer/open_documents.h"
#include "shred/shredder_program.h"
#include "suite/recognition.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <algorithm>

namespace velkarn::browser {
namespace {

using Operation = OperationResult (*)(const std::vector<xstring>& paths, const xstring& folder,
                                      const OperationContext& context);

OperationResult RestoreInPlace(const std::vector<xstring>& backups, const xstring&,
                               const OperationContext& context)
{
    return RestoreBackups(backups, context);
}

void RunOperation(Operation operation, const std::vector<xstring>& paths, xstring folder)
{
    const OperationContext context{
        .ask_name = AskContainerName,
        .is_open =
            [](const xstring& path) {
                return OnGuiThread([&] { return BrowserApp().FindDocument(path) != nullptr; });
            },
        .key_cache = setting::kCachePasswords.Get() ? &BrowserApp().key_cache() : nullptr,
    };
    const OperationResult result = RunLong([&] { return operation(paths, folder, context); });
    if (!result.warnings.empty())
        ShowWarning(ToQt(Join(result.warnings, u"\n\n")));
}

} // namespace

void CExplorerView::BindStorageCommands()
{
    const auto ordinary = [this] { return selection_.All(selection_.ordinary); };
    const auto containers = [this] { return selection_.All(selection_.containers); };
    const auto backups = [this] { return selection_.All(selection_.backups); };
    const auto bind = [this](Command command, Operation operation, std::function<bool()> enabled) {
        const auto run = [this, operation] {
            RunOperation(operation, SelectedPaths(), folder_);
            FillList();
        };
        Bind(command, run, std::move(enabled));
    };
    bind(Command::Encrypt, EncryptPaths, ordinary);
    bind(Command::EncryptObject, EncryptPaths, ordinary);
    bind(Command::Backup, BackUpPaths, ordinary);
    bind(Command::Decrypt, DecryptContainers, containers);
    bind(Command::DecryptContainer, DecryptContainers, containers);
    bind(Command::Restore, RestoreInPlace, backups);
    Bind(
        Command::Scan, [this] { BrowserApp().ScanFolders(SelectedPaths()); },
        [this] { return selection_.All(selection_.folders); });
    Bind(
        Command::Verify,
        [this] {
            StartPellam({PellamVerb::Verify, SelectedPaths()});
        },
        [this] { return CanVerify(); });
    const auto shred = [this] {
        RequireNoOpenDocument(SelectedPaths());
        ShredItems(SelectedPaths());
    };
    Bind(Command::Shred, shred, ordinary);
}

bool CExplorerView::CanVerify() const
{
    return selection_.items > 0 && std::ranges::all_of(SelectedItems(), [this](int item) {
               const xstring& path = EntryOf(item).path;
               return contents_.storages.contains(path) || IsBackupFile(path);
           });
}

} // namespace velkarn::browser
