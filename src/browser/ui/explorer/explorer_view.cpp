#include "browser/ui/explorer/explorer_view.h"

#include "base/file_system.h"
#include "base/system.h"
#include "browser/core/explorer_doc.h"
#include "browser/core/scanner/scanner.h"
#include "browser/core/settings.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/explorer/explorer_drop.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/frame/status_bar.h"
#include "browser/ui/list/file_drag.h"
#include "suite/velkarn_error.h"
#include "ui/file_clipboard.h"
#include "ui/text.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>

namespace velkarn::browser {
namespace {

constexpr Switch kContainersOnly{kExplorerSection, u"Containers Only", false};

} // namespace

CExplorerView::CExplorerView(CExplorerDoc& document)
    : ItemList({kExplorerSection}), document_(document), containers_only_(kContainersOnly.Get())
{
    setObjectName("explorerList");
    BindViewCommands();
    BindStorageCommands();
    BindFileCommands();
    for (QWidget* viewport : Viewports())
        AcceptDropsOnDisk(viewport, [this](const QPoint&) { return folder_; });
}

void CExplorerView::BindViewCommands()
{
    Bind(Command::FileNew, [this] { BrowserApp().NewContainerDialog(folder_); });
    Bind(Command::FileOpen, [this] {
        selection_.items == 1 ? OnOpen(SelectedItems().front()) : BrowserApp().OpenContainerDialog();
    });
    Bind(
        Command::ParentFolder, [this] { document_.OnViewParentFolder(); },
        [this] { return document_.CanGoToParent(); });
    const auto toggle_containers_only = [this] {
        kContainersOnly.Set(containers_only_ = !containers_only_);
        ShowContents(contents_, Scroll::ToTop);
    };
    Bind(Command::ContainersOnly, toggle_containers_only, {}, [this] { return containers_only_; });
}

void CExplorerView::FillList()
{
    const bool same_folder = std::exchange(folder_, document_.folder()) == document_.folder();
    ShowContents(ReadFolderContents(folder_, BrowserApp().OpenPaths()),
                 same_folder ? Scroll::Keep : Scroll::ToTop);
    if (BrowserApp().scanner().IsExcluded(folder_))
        return;
    for (const auto& [path, kind] : contents_.storages)
        BrowserApp().RegisterKnownContainer(path);
}

void CExplorerView::ShowContents(FolderContents contents, Scroll scroll)
{
    const std::vector<xstring> paths = SelectedPaths();
    const std::unordered_set<xstring> selected(paths.begin(), paths.end());
    const xstring focused = FocusedItem() ? EntryOf(*FocusedItem()).path : xstring();

    contents_ = std::move(contents);
    shown_.clear();
    std::vector<int> reselected;
    for (std::size_t position = 0; position < contents_.entries.size(); ++position) {
        const FileEntry& entry = contents_.entries[position];
        if (containers_only_ && !entry.opens_as_folder && !contents_.storages.contains(entry.path))
            continue;
        if (selected.contains(entry.path))
            reselected.insert(entry.path == focused ? reselected.begin() : reselected.end(),
                              static_cast<int>(shown_.size()));
        shown_.push_back(position);
    }
    ResetItems(static_cast<int>(shown_.size()), scroll);

    const QPoint place(view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value());
    SelectItems(reselected);
    if (scroll == Scroll::Keep) {
        view()->horizontalScrollBar()->setValue(place.x());
        view()->verticalScrollBar()->setValue(place.y());
    }
}

std::vector<xstring> CExplorerView::SelectedPaths() const
{
    std::vector<xstring> paths;
    for (const int item : SelectedItems())
        paths.push_back(EntryOf(item).path);
    return paths;
}

CaptionMode CExplorerView::caption_mode() const
{
    if (selection_.All(selection_.storages()))
        return selection_.items == 1 ? CaptionMode::Open : CaptionMode::DecryptContainers;
    return selection_.items > 0 && selection_.storages() == 0 ? CaptionMode::EncryptFile : CaptionMode::New;
}

void CExplorerView::ShowStatus(CBrowserStatusBar& bar) const
{
    if (selection_.items != 1 || selection_.storages() != 1)
        return;
    const xstring& path = EntryOf(SelectedItems().front()).path;
    try {
        bar.ShowSizes(ToQt(ReadStorageProperties(path)->GetComment()), FileSize(path));
    } catch (const generic_error&) {
        // Opening it will say what is wrong.
    }
}

QString CExplorerView::TextOf(int item, ListColumn column) const
{
    return CellText(EntryOf(item), static_cast<FileColumn>(column));
}

int CExplorerView::Compare(int left, int right, ListColumn column) const
{
    const auto order =
        CompareEntries(contents_.entries, shown_[left], shown_[right], static_cast<FileColumn>(column));
    return (order > 0) - (order < 0);
}

void CExplorerView::OnOpen(int item)
{
    const FileEntry entry = EntryOf(item);
    if (entry.opens_as_folder)
        document_.SetFolder(entry.path);
    else if (contents_.storages.contains(entry.path))
        BrowserApp().OpenContainerFile(entry.path);
    else if (GetFileKind(entry.path, Links::Follow) != FileKind::File)
        throw velkarn_error("BROWSER.ERR_NOT_A_FILE", entry.path);
    else
        OpenDocumentOrThrow(entry.path,
                            GetMessageText("BROWSER.ERR_ASSOCIATED_PROGRAM") + u'\n' + entry.path);
}

void CExplorerView::OnContextMenu(const QPoint& screen_point)
{
    using enum Command;
    MenuItems menu;
    const auto add = [&](bool wanted, std::initializer_list<Command> commands) {
        if (wanted)
            menu.insert(menu.end(), commands);
    };
    add(selection_.items == 0, {FileNew});
    add(selection_.items == 1, {FileOpen});
    add(selection_.All(selection_.containers), {DecryptContainer, Verify});
    add(selection_.All(selection_.backups), {Restore, Verify});
    add(selection_.All(selection_.ordinary), {EncryptObject, Backup, Shred});
    add(selection_.All(selection_.folders), {Scan});
    add(!menu.empty(), {Separator});
    add(true, {ContainersOnly, Command::CaptionBar, Separator});
    add(selection_.items > 0, {Cut, Copy, DeleteFromDisk});
    add(selection_.items == 0, {Paste});
    add(true, {Separator, LargeIcons, SmallIcons, List, Details, Separator, ArrangeByMenu});
    MainFrame().commands().ShowContextMenu(screen_point, menu);
}

void CExplorerView::OnSelectionChanged()
{
    selection_ = {};
    for (const int item : SelectedItems()) {
        const FileEntry& entry = EntryOf(item);
        ++selection_.items;
        selection_.folders += entry.kind == FileKind::Folder;
        if (const auto storage = contents_.storages.find(entry.path); storage != contents_.storages.end())
            ++(storage->second == StorageKind::Backup ? selection_.backups : selection_.containers);
        else if (!folder_.empty() && (entry.kind == FileKind::File || entry.kind == FileKind::Folder))
            ++selection_.ordinary;
    }
    MainFrame().UpdateStatusBar();
}

void CExplorerView::OnDrag()
{
    StartFileDrag(this, NewFileMimeData(SelectedPaths()), kDiskDragActions);
}

bool CExplorerView::eventFilter(QObject* watched, QEvent* event)
{
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    if (!key || key->key() != Qt::Key_Delete || !(key->modifiers() & Qt::ShiftModifier))
        return ItemList::eventFilter(watched, event);
    MainFrame().commands().Execute(Command::DeleteFromDisk);
    return true;
}

} // namespace velkarn::browser
