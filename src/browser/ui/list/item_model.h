#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>

namespace velkarn::browser {

class ItemList;

/// Shows an ItemList's items to Qt's views. It keeps nothing of its own.
class ItemModel final : public QAbstractTableModel {
public:
    static constexpr int kDimmedRole = Qt::UserRole;

    explicit ItemModel(ItemList& list);

    /// The list's order may change only in here.
    void Reset(const std::function<void()>& change);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ItemList& list_;
};

/// Gives all cells one size, so that laying out a large folder never looks at its items.
class ItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// With `tiles`, the text stands below the picture.
    void SetCell(QSize size, bool tiles);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    QSize size_;
    bool tiles_ = false;
};

} // namespace velkarn::browser
