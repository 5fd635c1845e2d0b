#include "dataset/editor/logo_menu.h"

#include "ui/icons.h"

#include <QPainter>
#include <qdrawutil.h>

namespace velkarn::dastrel {
namespace {

constexpr int kStripWidth = 30;
constexpr QRect kLogo(4, 10, 23, 23);
constexpr int kTextInset = 10;
constexpr int kTextPixels = 15;

} // namespace

LogoMenu::LogoMenu(const QString& title, QWidget* owner) : QMenu(title, owner)
{
    setContentsMargins(kStripWidth, 0, 0, 0);
}

void LogoMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    QPainter painter(this);
    const QRect strip(0, 0, kStripWidth, height());
    QLinearGradient gradient(strip.topLeft(), strip.bottomLeft());
    gradient.setColorAt(0, Qt::darkCyan);
    gradient.setColorAt(1, Qt::darkBlue);
    painter.fillRect(strip, gradient);
    qDrawShadePanel(&painter, strip, palette());
    Icon("velkarn").paint(&painter, kLogo);

    QFont bold = font();
    bold.setPixelSize(kTextPixels);
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.translate(0, height() - kTextInset);
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, height() - kLogo.bottom() - 2 * kTextInset, kStripWidth), Qt::AlignVCenter,
                     "Velkarn");
}

} // namespace velkarn::dastrel
