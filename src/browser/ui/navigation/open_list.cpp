#include "browser/ui/navigation/open_list.h"

#include "browser/ui/frame/main_frame.h"
#include "browser/ui/navigation/document_row.h"
#include "browser/ui/navigation/list_menus.h"
#include "ui/guard.h"

#include <QContextMenuEvent>

namespace velkarn::browser {
namespace {

DocumentRow& RowAt(const QListWidget& list, int row)
{
    return *static_cast<DocumentRow*>(list.item(row));
}

} // namespace

COpenList::COpenList()
{
    setObjectName("openList");
    setItemDelegate(new DocumentRowDelegate(*this));
    setSortingEnabled(true);
    setResizeMode(Adjust);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::currentRowChanged, this, Guard([this] { ActivateSelection(); }));
}

COpenList::~COpenList()
{
    blockSignals(true);
}

int COpenList::RowOf(const CBrowserDoc& document) const
{
    for (int row = 0; row < count(); ++row)
        if (&RowAt(*this, row).document() == &document)
            return row;
    return -1;
}

void COpenList::AddDocument(const CBrowserDoc& document)
{
    const QSignalBlocker quiet(this);
    addItem(new DocumentRow(document));
    setCurrentRow(RowOf(document));
}

void COpenList::RemoveDocument(const CBrowserDoc& document)
{
    const QSignalBlocker quiet(this);
    const int row = RowOf(document);
    delete takeItem(row);
    setCurrentRow(std::min(row, count() - 1));
}

void COpenList::SelectDocument(const CBrowserDoc& document)
{
    const QSignalBlocker quiet(this);
    setCurrentRow(RowOf(document));
}

void COpenList::Refresh()
{
    for (int row = 0; row < count(); ++row)
        RowAt(*this, row).Refresh();
    scheduleDelayedItemsLayout();
}

void COpenList::ActivateSelection()
{
    MainFrame().ActivateDocument(currentRow() < 0 ? nullptr : &RowAt(*this, currentRow()).document());
}

void COpenList::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        return;
    const QModelIndex hit = indexAt(event->pos());
    if (hit.isValid())
        MainFrame().ActivateDocument(&RowAt(*this, hit.row()).document());
    MainFrame().commands().ShowContextMenu(event->globalPos(),
                                           hit.isValid() ? OpenDocumentMenu() : EmptySpaceMenu());
}

} // namespace velkarn::browser
