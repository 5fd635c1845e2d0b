#include "browser/ui/navigation/known_list.h"

#include "base/path.h"
#include "browser/core/settings.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "browser/ui/navigation/list_menus.h"
#include "ui/file_types.h"
#include "ui/guard.h"
#include "ui/text.h"

#include <QContextMenuEvent>
#include <QHeaderView>

namespace velkarn::browser {
namespace {

enum Column { kName, kComment };

constexpr char16_t kSection[] = u"Navigation\\Known List";
constexpr const char16_t* kWidthNames[] = {u"Col Name Width", u"Col Comment Width"};
constexpr int kDefaultWidth = 120;
constexpr int kPathRole = Qt::UserRole;

xstring PathOf(const QTreeWidgetItem& row)
{
    return FromQt(row.data(kName, kPathRole).toString());
}

CBrowserDoc* DocumentOf(const QTreeWidgetItem* row)
{
    return row ? BrowserApp().FindDocument(PathOf(*row)) : nullptr;
}

class Row final : public QTreeWidgetItem {
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return CompareNames(text(kName), other.text(kName)) < 0;
    }
};

} // namespace

CKnownList::CKnownList()
{
    setObjectName("knownList");
    setHeaderLabels({Text("COMMON.COL_NAME"), Text("COMMON.COL_COMMENT")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setTextElideMode(Qt::ElideMiddle);
    setSortingEnabled(true);
    sortByColumn(kName, Qt::AscendingOrder);
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    for (const int column : {kName, kComment})
        setColumnWidth(column, BrowserSettings().GetInt(kSection, kWidthNames[column], kDefaultWidth));
}

CKnownList::~CKnownList()
{
    for (const int column : {kName, kComment})
        BrowserSettings().WriteInt(kSection, kWidthNames[column], columnWidth(column));
}

void CKnownList::AddItem(const xstring& path)
{
    QTreeWidgetItem*& row = rows_[path];
    if (!row) {
        row = new Row;
        row->setText(kName, ToQt(GetFileName(path)));
        row->setData(kName, kPathRole, ToQt(path));
        row->setToolTip(kName, PlainToolTip(ToQt(path)));
        SetItemComment(path, {});
        addTopLevelItem(row);
    }
    UpdateOpenState(*row);
}

void CKnownList::RemoveItem(const xstring& path)
{
    if (const auto node = rows_.extract(path))
        delete node.mapped();
}

void CKnownList::RemoveItemsBelow(const xstring& folder)
{
    std::erase_if(rows_, [&](const auto& entry) {
        const bool below = IsPathWithin(entry.first, folder);
        if (below)
            delete entry.second;
        return below;
    });
}

void CKnownList::SelectItem(const xstring& path)
{
    if (const auto found = rows_.find(path); found != rows_.end())
        setCurrentItem(found->second);
}

void CKnownList::SetItemComment(const xstring& path, const xstring& comment)
{
    if (const auto found = rows_.find(path); found != rows_.end()) {
        const QString text = comment.empty() ? ToQt(GetFileDir(path)) : ToQt(comment).simplified();
        found->second->setText(kComment, text);
        found->second->setToolTip(kComment, PlainToolTip(text));
    }
}

void CKnownList::UpdateOpenState(QTreeWidgetItem& row)
{
    const bool open = DocumentOf(&row);
    const QIcon& icon = FileTypeOf(row.text(kName)).icon;
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    row.setIcon(kName, open ? icon : QIcon(icon.pixmap(size, QIcon::Disabled)));
    QFont name_font = font();
    name_font.setBold(open);
    row.setFont(kName, name_font);
}

void CKnownList::UpdateAllOpenStates()
{
    for (const auto& [path, row] : rows_)
        UpdateOpenState(*row);
}

void CKnownList::ActivateSelection()
{
    const CBrowserDoc* document = DocumentOf(selectedItems().value(0));
    if (!document)
        clearSelection();
    for (int index = 0; !document && index < topLevelItemCount(); ++index)
        if ((document = DocumentOf(topLevelItem(index))))
            setCurrentItem(topLevelItem(index));
    MainFrame().ActivateDocument(document);
}

void CKnownList::Open(const QTreeWidgetItem* row)
{
    if (const CBrowserDoc* document = DocumentOf(row); document || !row)
        MainFrame().ActivateDocument(document);
    else
        BrowserApp().OpenContainerFile(PathOf(*row));
}

void CKnownList::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->pos()))
        RunGuarded([&] { Open(itemAt(event->pos())); });
}

void CKnownList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        RunGuarded([&] { Open(currentItem()); });
    else
        QTreeWidget::keyPressEvent(event);
}

void CKnownList::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        return;
    CMainFrame& frame = MainFrame();
    const QTreeWidgetItem* row = itemAt(event->pos());
    MenuItems items = EmptySpaceMenu();
    if (const CBrowserDoc* document = DocumentOf(row)) {
        frame.ActivateDocument(document);
        items = OpenDocumentMenu();
    } else if (row) {
        frame.Bind(Command::OpenKnown, [path = PathOf(*row)] { BrowserApp().OpenContainerFile(path); });
        items = {Command::OpenKnown, Command::Separator, Command::FileExit};
    }
    frame.commands().ShowContextMenu(event->globalPos(), items);
}

} // namespace velkarn::browser
