#include "dataset/editor/file_list.h"

#include "base/system.h"
#include "dataset/editor/settings.h"
#include "suite/catalogue.h"
#include "suite/velkarn_error.h"
#include "ui/list_cells.h"
#include "ui/marks.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>

#include <unordered_map>

namespace velkarn::dastrel {
namespace {

constexpr const char16_t* kSection = u"List View";
constexpr const char16_t* kSortColumn = u"Col Sort";
constexpr const char16_t* kSortOrder = u"Col Sort Order";

struct Column {
    FileColumn column;
    const char16_t* setting;
    int usual_width;
    int least_width;
};

constexpr Column kColumns[] = {
    {FileColumn::Name, u"Col Name Width", 240, 48},
    {FileColumn::Size, u"Col Size Width", 80, 16},
    {FileColumn::Type, u"Col Type Width", 180, 36},
    {FileColumn::Date, u"Col Date Width", 130, 26},
};

} // namespace

class CFileList::MarkedModel final : public FileListModel {
public:
    std::unordered_map<xstring, QIcon> marks;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != kMarkRole || index.column() != 0)
            return FileListModel::data(index, role);
        const auto mark = marks.find(EntryAt(index.row()).path);
        return mark == marks.end() ? QVariant() : mark->second;
    }
};

CFileList::CFileList(Handlers handlers)
    : FileListView(new MarkedModel), handlers_(std::move(handlers)), watcher_(this, [this] { Fill(); })
{
    setObjectName("fileList");
    SetListStyle(ListStyle::Details);
    details_view()->header()->setSectionsMovable(true);
    details_view()->setItemDelegateForColumn(0, new MarkDelegate(this, [this](const QModelIndex& index) {
                                                 handlers_.on_mark_clicked(
                                                     FileEntry(model().EntryAt(index.row())));
                                             }));
    details_view()->viewport()->installEventFilter(this);
    OnActivated([this](const FileEntry& entry) { Open(entry); });

    const Workspace settings = DastrelSettings();
    for (const Column& column : kColumns)
        SetColumnWidth(column.column,
                       std::max(settings.GetInt(kSection, column.setting,
                                                FirstColumnWidth(column.usual_width, fontMetrics())),
                                column.least_width));
    SortBy(static_cast<FileColumn>(
               std::clamp(settings.GetInt(kSection, kSortColumn, 0), 0, kFileColumnCount - 1)),
           settings.GetInt(kSection, kSortOrder, 1) != 0);
}

CFileList::~CFileList()
{
    const Workspace settings = DastrelSettings();
    for (const Column& column : kColumns)
        settings.WriteInt(kSection, column.setting, ColumnWidth(column.column));
    settings.WriteInt(kSection, kSortColumn, static_cast<int>(model().sort_column()));
    settings.WriteInt(kSection, kSortOrder, model().ascending());
}

void CFileList::ShowFolder(const xstring& folder)
{
    folder_ = folder;
    watcher_.Watch(folder);
    Fill();
}

void CFileList::RefreshMarks()
{
    auto& marked = static_cast<MarkedModel&>(model());
    marked.marks.clear();
    for (int row = 0; row < marked.rowCount(); ++row)
        marked.marks.emplace(marked.EntryAt(row).path, handlers_.mark_of(marked.EntryAt(row)));
    details_view()->viewport()->update();
}

/// Two quick clicks on a mark are two steps of its cycle, and open nothing.
bool CFileList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == details_view()->viewport()) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (IsOnMark(*details_view(), click->position().toPoint())) {
            QMouseEvent press(QEvent::MouseButtonPress, click->position(), click->globalPosition(),
                              click->button(), click->buttons(), click->modifiers());
            QCoreApplication::sendEvent(watched, &press);
            return true;
        }
    }
    return FileListView::eventFilter(watched, event);
}

void CFileList::Fill()
{
    std::vector<FileEntry> entries = ListFileEntries(folder_);
    // A link is stored as a link, so what it leads to is not its contents.
    for (FileEntry& entry : entries)
        entry.opens_as_folder = entry.kind == platform::FileKind::Folder;
    ShowEntries(std::move(entries));
    RefreshMarks();
}

void CFileList::Open(const FileEntry& entry)
{
    if (entry.opens_as_folder)
        handlers_.on_folder_opened(entry.path);
    else if (entry.kind != platform::FileKind::Special)
        OpenDocumentOrThrow(entry.path,
                            GetMessageText("BROWSER.ERR_ASSOCIATED_PROGRAM") + u'\n' + entry.path);
}

} // namespace velkarn::dastrel
