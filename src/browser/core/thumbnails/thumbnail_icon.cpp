#include "browser/core/thumbnails/thumbnail_icon.h"

#include "browser/core/thumbnails/wiped_image.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

namespace velkarn::browser {
namespace {

constexpr double kDimmedOpacity = 0.5;
constexpr double kSelectionTint = 0.3;

class ThumbnailIconEngine final : public QIconEngine {
public:
    ThumbnailIconEngine(const QPixmap& picture, int side) : picture_(picture), side_(side) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QSizeF shown = picture_.size();
        if (shown.width() > side_ || shown.height() > side_)
            shown.scale(side_, side_, Qt::KeepAspectRatio);
        QRect target({}, (shown * std::min(rect.width(), rect.height()) / side_).toSize());
        target.moveCenter(rect.center());

        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (mode == QIcon::Disabled)
            painter->setOpacity(kDimmedOpacity);
        painter->drawPixmap(target, picture_);
        if (mode == QIcon::Selected) {
            QColor tint = QGuiApplication::palette().color(QPalette::Normal, QPalette::Highlight);
            tint.setAlphaF(kSelectionTint);
            painter->fillRect(target, tint);
        }
        painter->restore();
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return QSize(side_, side_).boundedTo(size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image = WipedImage(actualSize(size, mode, state), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, image.rect(), mode, state);
        painter.end();
        // In the format of the screen, so that the pixmap shares these pixels rather than copy them.
        return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{side_, side_}}; }
    bool isNull() override { return picture_.isNull(); }
    QIconEngine* clone() const override { return new ThumbnailIconEngine(*this); }

private:
    const QPixmap picture_;
    const int side_;
};

} // namespace

QIcon ThumbnailIcon(const QPixmap& picture, int side)
{
    return picture.isNull() ? QIcon() : QIcon(new ThumbnailIconEngine(picture, side));
}

} // namespace velkarn::browser
