#include "browser/ui/frame/menu_logo.h"

#include "ui/dialogs.h"
#include "ui/icons.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace velkarn::browser {
namespace {

constexpr int kWidth = 30;
constexpr QRect kLogo{4, 10, 23, 23};
constexpr int kTextIndent = 10;
constexpr QRgb kTeal = 0x008080;
constexpr QRgb kNavy = 0x000080;

class LogoStrip final : public QWidget {
public:
    explicit LogoStrip(QMenu* menu) : QWidget(menu)
    {
        BoldFont(this, 1.2);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        menu->installEventFilter(this);
    }

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            resize(kWidth, parentWidget()->height());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, kWidth, 0);
        gradient.setStops({{0, QColor(kTeal)}, {1, QColor(kNavy)}});
        painter.fillRect(rect(), gradient);
        Icon("velkarn").paint(&painter, kLogo);

        // A short menu has no room for the whole name.
        const QString name = "Velkarn";
        if (fontMetrics().horizontalAdvance(name) + kTextIndent > height() - kLogo.bottom())
            return;
        painter.translate(0, height() - kTextIndent);
        painter.rotate(-90);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, height(), kWidth), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
};

} // namespace

void AddLogoStrip(QMenu* menu)
{
    menu->setContentsMargins(menu->contentsMargins() + QMargins(kWidth, 0, 0, 0));
    new LogoStrip(menu);
}

} // namespace velkarn::browser
