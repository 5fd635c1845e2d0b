#include "passwords/key_list.h"

#include "passwords/database/editing.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QDrag>
#include <QHeaderView>

#include <algorithm>
#include <map>

namespace velkarn::passwords {
namespace {

/// Red for an insecure item and green for a master, lighter where the list is dark.
std::optional<QColor> RowColor(const KeyItem& item, const QPalette& palette)
{
    if (!item.has(ITEM_INSECURE | ITEM_MASTER))
        return std::nullopt;
    const QColor color = item.has(ITEM_INSECURE) ? QColor(160, 0, 0) : QColor(0, 128, 0);
    return palette.base().color().lightness() < palette.text().color().lightness() ? color.lighter(190)
                                                                                   : color;
}

} // namespace

const FolderLook& LookOf(FolderType folder)
{
    static const std::map<FolderType, FolderLook> looks = {
        {FOLDER_PASSWORDS,
         {"passwords", "CELLARIN.TITLE_PASSWORDS", "key-password", "CELLARIN.EDIT_PASSWORD_TITLE"}},
        {FOLDER_BINARY_KEYS,
         {"binaryKeys", "CELLARIN.TITLE_BINARY_KEYS", "key-file", "CELLARIN.EDIT_KEY_TITLE"}},
        {FOLDER_YUBIKEYS, {"yubikeys", "CELLARIN.TITLE_YUBIKEYS", "key-yubikey", "CELLARIN.EDIT_KEY_TITLE"}},
        {FOLDER_COMPOSITES,
         {"composites", "CELLARIN.TITLE_COMPOSITES", "key-composite", "CELLARIN.EDIT_COMPOSITE_TITLE"}},
        {FOLDER_GROUPS, {"groups", "CELLARIN.TITLE_GROUPS", "key-group", "CELLARIN.EDIT_GROUP_TITLE"}}};
    return looks.at(folder);
}

CKeyList::CKeyList(FolderType folder, bool with_type) : folder_(folder)
{
    setObjectName(LookOf(folder).name);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setHeaderLabels({Text("COMMON.COL_TYPE"), Text("COMMON.COL_NAME")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionsMovable(false);
    setColumnHidden(0, !with_type);
}

void CKeyList::FillList(const KeyDatabase& database, const std::vector<KEY_ELEMENT>& rows,
                        const std::vector<KEY_ELEMENT>& selected)
{
    clear();
    for (const KEY_ELEMENT& id : rows) {
        const KeyItem& item = database.item(id);
        auto* row = new QTreeWidgetItem(this, {ToQt(GetItemTypeText(item.flags)), ToQt(item.description)});
        row->setData(0, Qt::UserRole, id.index);
        if (const auto color = RowColor(item, palette()))
            for (int column = 0; column < columnCount(); ++column)
                row->setForeground(column, *color);
        if (std::ranges::count(selected, id) != 0)
            setCurrentItem(row, 1, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

std::vector<KEY_ELEMENT> CKeyList::Selection() const
{
    std::vector<KEY_ELEMENT> ids;
    for (const QTreeWidgetItem* row : selectedItems())
        ids.push_back({folder_, row->data(0, Qt::UserRole).toUInt()});
    std::ranges::sort(ids);
    return ids;
}

void CKeyList::SetDragSource(std::function<QMimeData*()> make)
{
    drag_source_ = std::move(make);
    setDragEnabled(true);
}

// The view's own drag would remove the row after a move.
void CKeyList::startDrag(Qt::DropActions)
{
    QMimeData* data = drag_source_();
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(Icon(LookOf(folder_).icon).pixmap(2 * fontMetrics().height()));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

} // namespace velkarn::passwords
