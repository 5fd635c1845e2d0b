#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

/// What the cells and columns of every list of files have in common.
namespace velkarn {

/// The headings of the columns that lists of files share: name, size, type, date and description.
QString ColumnHeading(int column);
/// A size stands at the right; its cell and its heading keep clear of the next column.
int ColumnAlignment(int column);

/// A column's first width, given for a font 12 pixels high, for the font in use: a date or a type name that
/// would fit at that size still fits in a larger one.
int FirstColumnWidth(int width, const QFontMetrics& metrics);

/// Folders come first in either direction; `compare` is negative when `left` comes first in ascending order.
template <class Index, class IsFolder, class Compare>
void SortFoldersFirst(std::vector<Index>& order, bool ascending, IsFolder is_folder, Compare compare)
{
    const auto before = [&](Index left, Index right) {
        return ascending ? compare(left, right) < 0 : compare(right, left) < 0;
    };
    const auto files = std::stable_partition(order.begin(), order.end(), is_folder);
    std::stable_sort(order.begin(), files, before);
    std::stable_sort(files, order.end(), before);
}

/// Numbers and a heading at the right stand a little way from the next column.
class RightMarginHeader final : public QHeaderView {
public:
    RightMarginHeader() : QHeaderView(Qt::Horizontal) {}

private:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int section) const override;
};

/// Gives all cells one size, so that laying out a large folder never looks at its items.
class CellDelegate final : public QStyledItemDelegate {
public:
    /// A true value in this role draws the row dimmed. It is clear of the roles in which models keep data.
    static constexpr int kDimmedRole = Qt::UserRole + 101;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// With `tiles`, the text stands below the picture.
    void SetCell(QSize size, bool tiles);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    QSize size_;
    bool tiles_ = false;
};

/// For a delegate of its own: draws the cell dimmed when the model asks for it.
void DimIfAsked(QStyleOptionViewItem* option, const QModelIndex& index);

} // namespace velkarn
