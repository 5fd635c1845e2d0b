#pragma once

#include <QAbstractTableModel>

#include <functional>

namespace velkarn::browser {

class ItemList;

/// Shows an ItemList's items to Qt's views. It keeps nothing of its own.
class ItemModel final : public QAbstractTableModel {
public:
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

} // namespace velkarn::browser
