#include "browser/ui/views/filtered_view.h"

#include "browser/ui/views/document_drop.h"

namespace velkarn::browser {

CFilteredView::CFilteredView(CBrowserDoc& document) : CBrowserViewBase(document, u"Views\\Filtered")
{
    setObjectName("results");
    Bind(
        Command::Locate, [this] { document_.LocateItem(*OnlySelected()); }, [this] { return CanLocate(); });
    for (QWidget* viewport : Viewports())
        AcceptDropsInto(document, viewport);
}

void CFilteredView::ShowResults(Scroll scroll)
{
    ShowObjects({document_.results().begin(), document_.results().end()}, scroll);
}

MenuItems CFilteredView::EditingMenuItems() const
{
    MenuItems items;
    if (HasSelection())
        items = {document_.IsBackup() ? Command::RestoreTo : Command::Decrypt, Command::Separator};
    if (CanLocate())
        items.push_back(Command::Rename);
    return items;
}

MenuItems CFilteredView::FilterMenuItems() const
{
    return CanLocate() ? MenuItems{Command::Filter, Command::Locate} : MenuItems{Command::Filter};
}

} // namespace velkarn::browser
