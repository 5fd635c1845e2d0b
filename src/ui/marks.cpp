#include "ui/marks.h"

#include "ui/guard.h"
#include "ui/list_cells.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace velkarn {
namespace {

constexpr int kMarkSize = 16;
constexpr int kMarkRoom = 20;

QIcon MarkOf(const QModelIndex& index)
{
    return index.data(kMarkRole).value<QIcon>();
}

QRect MarkArea(const QStyleOptionViewItem& option)
{
    return {option.rect.left(), option.rect.top(), kMarkRoom, option.rect.height()};
}

} // namespace

bool IsOnMark(const QAbstractItemView& view, const QPoint& point)
{
    const QModelIndex index = view.indexAt(point);
    return !MarkOf(index).isNull() && point.x() < view.visualRect(index).left() + kMarkRoom;
}

MarkDelegate::MarkDelegate(QObject* owner, std::function<void(const QModelIndex&)> on_clicked)
    : QStyledItemDelegate(owner), on_clicked_(std::move(on_clicked))
{}

void MarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem rest = option;
    if (const QIcon mark = MarkOf(index); !mark.isNull()) {
        QRect square(0, 0, kMarkSize, kMarkSize);
        square.moveCenter(MarkArea(option).center());
        mark.paint(painter, square);
        rest.rect.adjust(kMarkRoom, 0, 0, 0);
    }
    QStyledItemDelegate::paint(painter, rest, index);
}

void MarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    DimIfAsked(option, index);
}

QSize MarkDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return (QStyledItemDelegate::sizeHint(option, index) + QSize(kMarkRoom, 0)).expandedTo({0, kMarkRoom});
}

bool MarkDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (MarkOf(index).isNull())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !MarkArea(option).contains(mouse->position().toPoint()))
            return false;
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        break;
    }
    default: return false;
    }
    RunGuarded([&] { on_clicked_(index); });
    return true;
}

} // namespace velkarn
