#include "dataset/editor/background.h"

#include "ui/icons.h"

#include <QPainter>

#include <algorithm>

namespace velkarn::dastrel {
namespace {

constexpr QSize kPictureSize(336, 148);
constexpr int kMargin = 6;
constexpr int kNeutralGrey = 128;

struct Filter33 {
    int kernel[3][3]; ///< From the top left.
    int divisor;
    int offset;
};

constexpr Filter33 kEmboss{{{0, 0, -1}, {0, 0, 0}, {1, 0, 0}}, 1, kNeutralGrey};
constexpr Filter33 kBlur{{{0, 1, 0}, {1, 4, 1}, {0, 1, 0}}, 8, 0};

QImage ConvertToGrey(const QImage& picture)
{
    QImage grey(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            grey.scanLine(y)[x] =
                static_cast<uchar>((29 * qBlue(pixel) + 150 * qGreen(pixel) + 77 * qRed(pixel) + 128) >> 8);
        }
    }
    return grey;
}

/// The outermost pixels stay as they are.
QImage ApplyFilter33(const QImage& grey, const Filter33& filter)
{
    QImage result = grey.copy();
    for (int y = 1; y < grey.height() - 1; ++y) {
        for (int x = 1; x < grey.width() - 1; ++x) {
            int sum = 0;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    sum += filter.kernel[row][column] * grey.constScanLine(y + row - 1)[x + column - 1];
            result.scanLine(y)[x] =
                static_cast<uchar>(std::clamp(sum / filter.divisor + filter.offset, 0, 255));
        }
    }
    return result;
}

QImage TitlePicture()
{
    QImage picture(kPictureSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    Icon("velkarn-dastrel").paint(&painter, {0, 22, 104, 104});

    painter.setPen(QColor(0x9576DD));
    QFont font = painter.font();
    font.setBold(true);
    for (const auto& [text, size, baseline] : {std::tuple{"Velkarn", 30, 60}, {"Dastrel", 50, 112}}) {
        font.setPixelSize(size);
        painter.setFont(font);
        painter.drawText(114, baseline, text);
    }
    return picture;
}

} // namespace

QImage Embossed(const QImage& picture)
{
    QImage work(picture.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_RGB32);
    work.fill(Qt::white);
    QPainter(&work).drawImage(kMargin, kMargin, picture);
    return ApplyFilter33(ApplyFilter33(ConvertToGrey(work), kEmboss), kBlur)
        .copy({{kMargin, kMargin}, picture.size()});
}

Background::Background() : relief_(Embossed(TitlePicture()))
{
    setObjectName("background");
}

void Background::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kNeutralGrey, kNeutralGrey, kNeutralGrey));
    painter.drawImage((width() - relief_.width()) / 2, (height() - relief_.height()) * 9 / 20, relief_);
}

} // namespace velkarn::dastrel
