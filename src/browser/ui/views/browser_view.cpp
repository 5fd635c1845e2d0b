#include "browser/ui/views/browser_view.h"

#include "browser/core/backup_doc.h"
#include "browser/ui/views/document_drop.h"

namespace velkarn::browser {

CBrowserView::CBrowserView(CBrowserDoc& document) : CBrowserViewBase(document, u"Views\\Container")
{
    setObjectName("list");
    const auto can_change = [this] { return document_.IsWritable() && HasSelection(); };
    Bind(
        Command::Delete, [this] { document_.DeleteItems(SelectedObjects()); }, can_change);
    Bind(
        Command::Move, [this] { document_.MoveItems(SelectedObjects()); }, can_change);
    if (auto* backup = dynamic_cast<CBackupDoc*>(&document))
        Bind(
            Command::Restore, [this, backup] { backup->RestoreItems(SelectedObjects()); },
            [this] { return HasSelection(); });

    for (QWidget* viewport : Viewports())
        AcceptDropsInto(document, viewport);
}

void CBrowserView::ShowFolder()
{
    const CEncryptedFolder* folder = document_.current_folder();
    const Scroll scroll = std::exchange(shown_, folder) == folder ? Scroll::Keep : Scroll::ToTop;
    ShowObjects(folder ? folder->VisibleChildren() : Objects(), scroll);
}

MenuItems CBrowserView::EditingMenuItems() const
{
    using enum Command;
    MenuItems items;
    if (document_.IsBackup())
        items = HasSelection() ? MenuItems{Restore, RestoreTo} : MenuItems{BackupHere};
    else
        items = {HasSelection() ? Command::Decrypt : Encrypt};
    items.insert(items.end(), {Separator, NewFolder});
    if (OnlySelected())
        items.push_back(Rename);
    if (HasSelection())
        items.insert(items.end(), {Move, Delete});
    return items;
}

void CBrowserView::OnOpen(int item)
{
    if (CEncryptedFolder* folder = ObjectOf(item).AsFolder())
        document_.SetCurrentFolder(*folder);
    else
        CBrowserViewBase::OnOpen(item);
}

} // namespace velkarn::browser
