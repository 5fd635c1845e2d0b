#include "browser/ui/explorer/explorer_drop.h"

#include "browser/operations/file_operations.h"
#include "browser/operations/pellam_request.h"
#include "browser/ui/explorer/open_documents.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/list/file_drag.h"
#include "suite/recognition.h"
#include "ui/actions.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QMenu>

#include <algorithm>

namespace velkarn::browser {
namespace {

void Transfer(Qt::DropAction action, const std::vector<xstring>& paths, const xstring& folder)
{
    if (action == Qt::MoveAction)
        RequireNoOpenDocument(paths);
    RunLong([&] {
        if (action == Qt::LinkAction)
            CreateShortcuts(paths, folder);
        else if (action == Qt::MoveAction)
            MovePaths(paths, folder);
        else
            CopyPaths(paths, folder);
    });
}

void ShowDropMenu(const QPoint& screen_point, const std::vector<xstring>& paths, const xstring& folder)
{
    auto* menu = new QMenu(Text("MENU.FILE"), &MainFrame());
    menu->setObjectName("dropMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const ActionSpec& spec, std::function<void()> command) {
        // Once the menu has gone, which must not happen under the command.
        AddAction(menu, spec,
                  [command] { WhenIdle(&MainFrame(), [command] { MainFrame().commands().Run(command); }); });
    };
    const auto add_verb = [&](const ActionSpec& spec, PellamVerb verb) {
        add(spec, [=] { StartPellam({verb, paths, folder}); });
    };
    const auto add_transfer = [&](const ActionSpec& spec, Qt::DropAction action) {
        add(spec, [=] { Transfer(action, paths, folder); });
    };

    if (std::ranges::all_of(paths, IsContainerFile)) {
        add_verb({"decryptHere", "SHEX.VERB_DD_VR_DECRYPT", "decrypt"}, PellamVerb::Decrypt);
    } else if (std::ranges::all_of(paths, IsBackupFile)) {
        add_verb({"restoreDropped", "SHEX.VERB_DD_VR_RESTORE", "restore"}, PellamVerb::Restore);
    } else if (std::ranges::none_of(paths, IsStorageFile)) {
        add_verb({"encryptHere", "SHEX.VERB_DD_VR_ENCRYPT", "encrypt"}, PellamVerb::Encrypt);
        add_verb({"backUpHere", "SHEX.VERB_DD_VR_BACKUP", "backup"}, PellamVerb::Backup);
    }
    menu->addSeparator();
    add_transfer({"copyHere", "MENU.CONTEXT_COPY", "edit-copy"}, Qt::CopyAction);
    add_transfer({"moveHere", "MENU.CONTEXT_MOVE", "edit-move"}, Qt::MoveAction);
    add_transfer({"linkHere", "MENU.CONTEXT_CREATELINK", "inode-symlink"}, Qt::LinkAction);
    menu->popup(screen_point);
}

void OnDrop(const FileDrop& drop, const xstring& folder)
{
    std::vector<xstring> paths = PathsFromElsewhere(drop.paths, folder);
    // A click in the tree that slips a little drops the folder on itself.
    std::erase(paths, folder);
    if (folder.empty() || paths.empty())
        return;
    if (drop.right_button)
        ShowDropMenu(drop.screen_point, paths, folder);
    else
        MainFrame().commands().Run([&] { Transfer(drop.action, paths, folder); });
}

} // namespace

void AcceptDropsOnDisk(QWidget* viewport, std::function<xstring(const QPoint&)> folder_at)
{
    new FileDropTarget(
        viewport,
        {.accepts = [folder_at](const QMimeData&, const QPoint& point) { return !folder_at(point).empty(); },
         .on_drop = [folder_at](const FileDrop& drop) { OnDrop(drop, folder_at(drop.point)); },
         .links = true});
}

} // namespace velkarn::browser
