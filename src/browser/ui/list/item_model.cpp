#include "browser/ui/list/item_model.h"

#include "browser/ui/list/item_list.h"
#include "ui/text.h"

#include <QTextLayout>

namespace velkarn::browser {
namespace {

constexpr const char* kHeadings[] = {"COMMON.COL_NAME", "COMMON.COL_SIZE", "COMMON.COL_TYPE",
                                     "COMMON.COL_DATE", "COMMON.COL_DESCRIPTION"};

constexpr int kLabelMargins = 8;

/// Breaks a label into the two lines of a tile. Left to itself, Qt would paint the top of a third.
QString FitLabel(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    const int length = first.textLength();
    layout.endLayout();
    if (length >= text.size())
        return text;
    return text.first(length).trimmed() + QChar::LineSeparator +
           QFontMetrics(font).elidedText(text.sliced(length).simplified(), Qt::ElideRight, width);
}

int AlignmentOf(int column)
{
    return (ListColumn(column) == ListColumn::Size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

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
        if (list_.style_ == ListStyle::LargeIcons && column == ListColumn::Name)
            return list_.LabelOf(item);
        return list_.TextOf(item, column).replace('\n', ' ');
    case Qt::DecorationRole: return column == ListColumn::Name ? list_.IconOf(item) : QVariant();
    case Qt::ToolTipRole: return PlainToolTip(list_.TipOf(item));
    case Qt::TextAlignmentRole: return AlignmentOf(index.column());
    case kDimmedRole: return list_.IsDimmed(item);
    default: return {};
    }
}

QVariant ItemModel::headerData(int section, Qt::Orientation, int role) const
{
    switch (role) {
    case Qt::DisplayRole: return Text(kHeadings[section]);
    case Qt::TextAlignmentRole: return AlignmentOf(section);
    default: return {};
    }
}

Qt::ItemFlags ItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

void ItemDelegate::SetCell(QSize size, bool tiles)
{
    size_ = size;
    tiles_ = tiles;
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return size_;
}

void ItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // A thumbnail is rarely square; its label must not move for that.
    const QSize picture = option->decorationSize;
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationSize = picture;
    option->showDecorationSelected = true;
    // Keeps a size clear of the text in the next column.
    if (option->displayAlignment & Qt::AlignRight)
        option->text += QString(2, QChar::Nbsp);
    if (tiles_) {
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignCenter;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->text = FitLabel(option->text, option->font, size_.width() - kLabelMargins);
    }
    if (index.data(ItemModel::kDimmedRole).toBool() && !(option->state & QStyle::State_Selected)) {
        option->state &= ~QStyle::State_Enabled;
        // Disabled text would be too pale to read.
        option->palette.setColor(QPalette::Text,
                                 option->palette.color(QPalette::Active, QPalette::PlaceholderText));
    }
}

} // namespace velkarn::browser
