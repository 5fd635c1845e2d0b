#include "browser/ui/list/item_model.h"

#include "browser/ui/list/item_list.h"
#include "ui/list_cells.h"
#include "ui/list_views.h"
#include "ui/text.h"

namespace velkarn::browser {

ItemModel::ItemModel(ItemList& list) : QAbstractTableModel(&list), list_(list) {}

void ItemModel::Reset(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

int ItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list_.ItemCount();
}

int ItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list_.ColumnCount();
}

QVariant ItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int item = list_.order_[index.row()];
    const auto column = ListColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (list_.list_style() == ListStyle::LargeIcons && column == ListColumn::Name)
            return list_.LabelOf(item);
        return list_.TextOf(item, column).replace('\n', ' ');
    case Qt::DecorationRole: return column == ListColumn::Name ? list_.IconOf(item) : QVariant();
    case Qt::ToolTipRole: return PlainToolTip(list_.TipOf(item));
    case Qt::TextAlignmentRole: return ColumnAlignment(index.column());
    case CellDelegate::kDimmedRole: return list_.IsDimmed(item);
    default: return {};
    }
}

QVariant ItemModel::headerData(int section, Qt::Orientation, int role) const
{
    switch (role) {
    case Qt::DisplayRole: return ColumnHeading(section);
    case Qt::TextAlignmentRole: return ColumnAlignment(section);
    default: return {};
    }
}

Qt::ItemFlags ItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

} // namespace velkarn::browser
