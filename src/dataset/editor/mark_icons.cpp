#include "dataset/editor/mark_icons.h"

#include <QIconEngine>
#include <QPainter>

#include <map>
#include <optional>

namespace velkarn::dastrel {
namespace {

using dslib::action;

constexpr QRgb kFrame = 0x6B7280;
constexpr QRgb kGround = 0xFFFFFF;
constexpr QRgb kHighlightedGround = 0xFFDD66;
constexpr QRgb kTreeColour = 0x15803D;
constexpr QRgb kFilesColour = 0x2563EB;

/// Draws on a grid of kMarkSize units, so that the marks are sharp at every scale.
class MarkEngine final : public QIconEngine {
public:
    explicit MarkEngine(std::optional<SelectionState> state) : state_(state) {}

    QIconEngine* clone() const override { return new MarkEngine(state_); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        if (!state_)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(qreal(rect.width()) / kMarkSize, qreal(rect.height()) / kMarkSize);
        painter->setPen(QColor(kFrame));
        painter->setBrush(QColor(state_->differs_below ? kHighlightedGround : kGround));
        painter->drawRoundedRect(QRectF(0.5, 0.5, kMarkSize - 1, kMarkSize - 1), 2, 2);
        DrawSign(*painter, state_->action);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, picture.rect(), mode, state);
        return picture;
    }

private:
    static void DrawSign(QPainter& painter, action chosen)
    {
        const bool files_only = chosen == action::include_files || chosen == action::check_files;
        painter.setPen(QPen(QColor(files_only ? kFilesColour : kTreeColour), 1.8, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        if (chosen == action::include_path || chosen == action::include_files)
            painter.drawPolyline(QPolygonF({{4, 8.5}, {7, 11.5}, {12, 4.5}}));
        else if (chosen != action::exclude_path)
            painter.drawLines(
                QList<QLineF>{{8, 3.7, 8, 12.3}, {4.3, 5.8, 11.7, 10.2}, {4.3, 10.2, 11.7, 5.8}});
    }

    std::optional<SelectionState> state_;
};

} // namespace

QIcon MarkIcon(SelectionState state)
{
    static std::map<std::pair<action, bool>, QIcon> icons;
    QIcon& icon = icons[{state.action, state.differs_below}];
    if (icon.isNull())
        icon = QIcon(new MarkEngine(state));
    return icon;
}

QIcon BlankMarkIcon()
{
    static const QIcon blank(new MarkEngine(std::nullopt));
    return blank;
}

} // namespace velkarn::dastrel
