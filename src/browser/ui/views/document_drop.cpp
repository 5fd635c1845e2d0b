#include "browser/ui/views/document_drop.h"

#include "browser/core/browser_doc.h"
#include "browser/core/file_data_source.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/list/file_drag.h"
#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/file_clipboard.h"
#include "ui/windows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace velkarn::browser {
namespace {

std::optional<Sources> AskCopyOrMove(const QPoint& screen_point)
{
    const std::unique_ptr<QMenu> menu(Named(NewMenu(nullptr, "MENU.FILE"), "dropMenu"));
    std::optional<Sources> choice;
    AddAction(menu.get(), {"dropCopy", "MENU.CONTEXT_COPY", "edit-copy"}, [&] { choice = Sources::Keep; });
    AddAction(menu.get(), {"dropMove", "MENU.CONTEXT_MOVE", "edit-move"}, [&] { choice = Sources::Shred; });
    menu->exec(screen_point);
    return choice;
}

void Drop(CBrowserDoc& document, const FileDrop& drop)
{
    ForceForegroundWindow(&MainFrame());
    std::optional sources = drop.action == Qt::MoveAction ? Sources::Shred : Sources::Keep;
    if (drop.right_button)
        sources = AskCopyOrMove(drop.screen_point);
    if (sources)
        document.AddItems(drop.paths, *sources);
}

} // namespace

void AcceptDropsInto(CBrowserDoc& document, QWidget* viewport, FolderAtPoint folder_at)
{
    const auto fits = [&document, folder_at](const QPoint& point) {
        return document.IsWritable() && (!folder_at || folder_at(point));
    };
    FileDropTarget::Options options;
    // A read-only document, or our own items, are turned away already at the border.
    options.enters = [&document](const QMimeData& data) {
        return document.IsWritable() && !IsFileDataSource(&data);
    };
    options.accepts = [fits](const QMimeData& data, const QPoint& point) {
        return fits(point) && !IsFileDataSource(&data);
    };
    options.default_action = [&document, list = !folder_at] {
        return list && document.GetDefaultDropEffect() == Sources::Shred ? Qt::MoveAction : Qt::CopyAction;
    };
    options.on_drop = [&document, fits, folder_at](const FileDrop& drop) {
        if (!fits(drop.point))
            return;
        MainFrame().commands().Run([&] {
            if (folder_at)
                document.SetCurrentFolder(*folder_at(drop.point));
            Drop(document, drop);
        });
    };
    new FileDropTarget(viewport, std::move(options));
}

bool CanPasteInto(const CBrowserDoc& document)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return document.IsWritable() && HasFilePaths(data) && !IsFileDataSource(data);
}

void PasteInto(CBrowserDoc& document)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const Sources sources = IsCut(data) ? Sources::Shred : Sources::Keep;
    if (const std::vector<xstring> paths = FilePathsOf(data); !paths.empty())
        document.AddItems(paths, sources);
}

} // namespace velkarn::browser
