#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace velkarn {

/// An item's mark, a QIcon, drawn where a check box would be.
inline constexpr int kMarkRole = Qt::UserRole + 100;

/// Whether a point of the viewport lies on a mark.
bool IsOnMark(const QAbstractItemView& view, const QPoint& point);

/// Draws the marks of a column, and reports a click on one, or Space on its row, to a guarded handler.
class MarkDelegate : public QStyledItemDelegate {
public:
    MarkDelegate(QObject* owner, std::function<void(const QModelIndex&)> on_clicked);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::function<void(const QModelIndex&)> on_clicked_;
};

} // namespace velkarn
