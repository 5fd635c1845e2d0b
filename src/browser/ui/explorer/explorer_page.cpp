#include "browser/ui/explorer/explorer_page.h"

#include "browser/core/explorer_doc.h"
#include "browser/ui/explorer/explorer_drop.h"
#include "browser/ui/explorer/explorer_view.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/list/file_drag.h"
#include "ui/file_clipboard.h"
#include "ui/folder_tree.h"
#include "ui/folder_watcher.h"
#include "ui/guard.h"
#include "ui/places.h"
#include "ui/text.h"

#include <QStackedLayout>

namespace velkarn::browser {
namespace {

class CExplorerTree final : public FolderTree {
public:
    CExplorerTree() : FolderTree({.show_links = true})
    {
        setFrameShape(NoFrame);
        setDragEnabled(true);
        AcceptDropsOnDisk(viewport(),
                          [this](const QPoint& point) { return FolderAt(point).value_or(xstring()); });
    }

private:
    void startDrag(Qt::DropActions) override
    {
        if (!CurrentFolder().empty())
            RunGuarded([this] { StartFileDrag(this, NewFileMimeData({CurrentFolder()}), kDiskDragActions); });
    }
};

/// Keeps the list, the tree and the disk in step.
class ExplorerPage final : public Page {
public:
    explicit ExplorerPage(CExplorerTree& tree)
        : tree_(tree), view_(document_), watcher_(this, [this] { Refresh(); })
    {
        (new QStackedLayout(this))->addWidget(&view_);
        setFocusProxy(&view_);
        tree_.OnFolderChanged([this](const xstring& folder) {
            if (folder != document_.folder())
                document_.SetFolder(folder);
        });
        document_.OnFolderChanged([this] { ShowFolder(); });
        RunGuarded([this] { document_.SelectInitialFolder(); });
    }

    MenuSet menu_set() const override { return MenuSet::Explorer; }
    const CommandTarget* ActiveView() const override { return &view_; }
    CaptionMode caption_mode() const override { return view_.caption_mode(); }
    void ShowStatus(CBrowserStatusBar& bar) const override { view_.ShowStatus(bar); }
    QString Title() const override { return DiskFolder().empty() ? DesktopPlace().name : ToQt(DiskFolder()); }
    xstring DiskFolder() const override { return document_.folder(); }

private:
    void ShowFolder()
    {
        if (tree_.CurrentFolder() != document_.folder())
            tree_.SelectFolder(document_.folder());
        // First, so that no change falls between the reading and the watching.
        watcher_.Watch(document_.folder());
        view_.FillList();
    }

    void Refresh()
    {
        tree_.Refresh();
        view_.FillList();
    }

    CExplorerTree& tree_;
    CExplorerDoc document_;
    CExplorerView view_;
    FolderWatcher watcher_;
};

} // namespace

void AddExplorer(CMainFrame& frame)
{
    auto* tree = new CExplorerTree;
    frame.SetExplorer(tree, new ExplorerPage(*tree));
}

} // namespace velkarn::browser
