#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

namespace velkarn::browser {

class CBrowserDoc;

/// A row of the open list.
class DocumentRow final : public QListWidgetItem {
public:
    explicit DocumentRow(const CBrowserDoc& document);

    const CBrowserDoc& document() const { return document_; }
    const QString& statistics() const { return statistics_; }
    /// Counts the document's items again, which is too slow to do while painting.
    void Refresh();

    bool operator<(const QListWidgetItem& other) const override;

private:
    const CBrowserDoc& document_;
    QString statistics_;
};

/// Paints a DocumentRow: icon, name, type and state, then path, statistics and comment.
class DocumentRowDelegate final : public QStyledItemDelegate {
public:
    explicit DocumentRowDelegate(QListWidget& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const DocumentRow& RowOf(const QModelIndex& index) const;

    QListWidget& list_;
};

} // namespace velkarn::browser
