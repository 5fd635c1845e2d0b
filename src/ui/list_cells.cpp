#include "ui/list_cells.h"

#include "ui/text.h"

#include <QTextLayout>

namespace velkarn {
namespace {

constexpr const char* kHeadings[] = {"COMMON.COL_NAME", "COMMON.COL_SIZE", "COMMON.COL_TYPE",
                                     "COMMON.COL_DATE", "COMMON.COL_DESCRIPTION"};
constexpr int kSizeColumn = 1;
/// What keeps a text at the right clear of the one that begins the next column.
const QString kRightMargin(2, QChar::Nbsp);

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

} // namespace

QString ColumnHeading(int column)
{
    return Text(kHeadings[column]);
}

int ColumnAlignment(int column)
{
    return (column == kSizeColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

int FirstColumnWidth(int width, const QFontMetrics& metrics)
{
    constexpr int kSmallFontHeight = 12;
    return width * std::max(metrics.height(), kSmallFontHeight) / kSmallFontHeight;
}

void RightMarginHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int section) const
{
    QHeaderView::initStyleOptionForIndex(option, section);
    if (option->textAlignment & Qt::AlignRight)
        option->text += kRightMargin;
}

void CellDelegate::SetCell(QSize size, bool tiles)
{
    size_ = size;
    tiles_ = tiles;
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return size_;
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // A thumbnail is rarely square; its label must not move for that.
    const QSize picture = option->decorationSize;
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationSize = picture;
    option->showDecorationSelected = true;
    if (option->displayAlignment & Qt::AlignRight)
        option->text += kRightMargin;
    if (tiles_) {
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignCenter;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->text = FitLabel(option->text, option->font, size_.width() - kLabelMargins);
    }
    DimIfAsked(option, index);
}

void DimIfAsked(QStyleOptionViewItem* option, const QModelIndex& index)
{
    if (index.data(CellDelegate::kDimmedRole).toBool() && !(option->state & QStyle::State_Selected)) {
        option->state &= ~QStyle::State_Enabled;
        // Disabled text would be too pale to read.
        option->palette.setColor(QPalette::Text,
                                 option->palette.color(QPalette::Active, QPalette::PlaceholderText));
    }
}

} // namespace velkarn
