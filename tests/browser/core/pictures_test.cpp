#include "browser/core/thumbnails/psd_reader.h"
#include "browser/core/thumbnails/thumbnail_images.h"
#include "browser/core/thumbnails/wiped_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>
#include <webp/encode.h>

namespace test {
namespace {

using namespace velkarn;
using namespace velkarn::browser;

enum Mode { kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kMultichannel = 7, kLab = 9 };
enum Coding { kRaw, kRuns, kZip };

struct PsdFile {
    Mode mode;
    unsigned channels;
    Coding coding;
    Bytes data;
    unsigned depth = 8;
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    bool colour_count = true;

    Bytes Encode() const
    {
        Bytes out{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
        const auto put = [&](std::uint64_t value, int size) {
            while (size-- > 0)
                out.push_back(static_cast<std::uint8_t>(value >> (8 * size)));
        };
        put(channels, 2), put(rows, 4), put(columns, 4), put(depth, 2), put(mode, 2);
        put(mode == kIndexed ? 768 : 0, 4);
        for (int entry = 0; mode == kIndexed && entry < 768; ++entry)
            put(entry % 256 + entry / 256, 1);
        put(colour_count ? 14 : 0, 4);
        if (colour_count)
            put(0x3842494D, 4), put(1046, 2), put(0, 2), put(2, 4), put(256, 2);
        put(0, 4), put(coding, 2);
        out.resize(out.size() + (coding == kRuns ? 2 * channels : 0));
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

TEST(Psd, GivesTheColourOfEachModeOrNoPicture)
{
    constexpr QRgb kNone = 0;
    const std::pair<PsdFile, QRgb> cases[] = {
        {{kRgb, 3, kRaw, {1, 2, 3, 4, 5, 6}, 8, 2}, qRgb(2, 4, 6)},
        {{kRgb, 3, kRaw, {1, 9, 2, 9, 3, 9}, 16}, qRgb(1, 2, 3)},
        {{kRgb, 4, kRuns, {1, 1, 2, 128, 255, 7, 200, 8, 255, 0}, 8, 2}, qRgb(2, 7, 8)},
        {{kGrey, 2, kRaw, {10, 20, 255, 255}, 8, 2}, qRgb(20, 20, 20)},
        {{kGrey, 1, kRuns, {1, 0x12, 0x34}, 16}, qRgb(0x12, 0x12, 0x12)},
        {{kIndexed, 1, kRaw, {5}}, qRgb(5, 6, 7)},
        {{kIndexed, 1, kRaw, {5}, 8, 1, 1, false}, qRgb(255, 255, 255)},
        {{kCmyk, 4, kRaw, {255, 255, 0, 255}}, qRgb(253, 253, 0)},
        {{kMultichannel, 3, kRuns, {0, 128, 0, 0, 0, 255}}, qRgb(128, 0, 254)},
        {{kLab, 3, kRaw, {0, 128, 128}}, qRgb(0, 0, 0)},
        {{kLab, 3, kRaw, {255, 255, 128, 0, 128, 0}, 16}, qRgb(255, 255, 255)},
        {{kRgb, 4, kRaw, {1, 2, 3, 4}}, kNone},
        {{kRgb, 2, kRuns, {0, 1, 0, 2}}, kNone},
        {{kCmyk, 3, kRuns, {0, 1, 0, 2, 0, 3}}, kNone},
        {{kGrey, 1, kZip, {1}}, kNone},
        {{kGrey, 1, kRaw, {1, 2, 3, 4}, 32}, kNone},
        {{kGrey, 1, kRaw, {1}, 8, 0x10000, 0x10000}, kNone},
        {{kGrey, 1, kRuns, {129, 1}, 8, 60'000'000}, kNone},
    };
    for (const auto& [file, colour] : cases) {
        SCOPED_TRACE(&file - &cases[0].first);
        const Bytes bytes = file.Encode();
        const QImage image = ReadPsd(bytes);
        EXPECT_EQ(image.isNull() ? kNone : image.pixel(image.width() - 1, 0), colour);
        for (std::size_t size = 0; size + 2 < bytes.size(); ++size)
            EXPECT_TRUE(ReadPsd(ByteView(bytes).first(size)).isNull()) << size;
    }
}

TEST(Pictures, EachFormatIsDecodedButNoOtherIsTried)
{
    QImage red(16, 16, QImage::Format_RGB888);
    red.fill(Qt::red);
    const auto decode = [](const xstring& name, ByteView bytes) {
        return DecodePicture(name, ToSecretBytes(bytes));
    };
    for (const char* format : {"jpeg", "png", "bmp", "tiff", "ico", "ppm"}) {
        QBuffer file;
        ASSERT_TRUE(red.save(&file, format));
        const QImage image = decode("a.png", AsBytes(file.data().toStdString()));
        EXPECT_EQ(!image.isNull() && qRed(image.pixel(8, 8)) > 240, format != std::string("ppm")) << format;
    }

    const std::uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::uint8_t* webp = nullptr;
    const std::size_t size = WebPEncodeLosslessRGB(rows, 3, 2, 9, &webp);
    EXPECT_EQ(decode("a.WebP", {webp, size}).pixel(2, 1), qRgb(16, 17, 18));
    EXPECT_TRUE(decode("a.webp", {webp, size / 2}).isNull());
    WebPFree(webp);
}

TEST(Pictures, ThumbnailsKeepTheShapeAndNeverLoseASide)
{
    const std::pair<QSize, QSize> cases[] = {
        {{1000, 500}, {64, 32}}, {{500, 1000}, {32, 64}}, {{10, 10}, {64, 64}}, {{5000, 1}, {64, 1}}};
    for (const auto& [size, smallest] : cases) {
        QImage clear(size, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const Thumbnails thumbnails = MakeThumbnails(clear, 60).value();
        const QImage thumbnail = QImage::fromData(thumbnails[0]);
        EXPECT_EQ(thumbnail.size(), smallest);
        EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(255, 255, 255));
        for (std::size_t index = 0; index < thumbnails.size(); ++index) {
            // Exactly one JPEG, from its start of image to its end of image.
            const SecretBytes& jpeg = thumbnails[index];
            ASSERT_GE(jpeg.size(), 4u);
            EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 2), Bytes({0xFF, 0xD8}));
            EXPECT_EQ(Bytes(jpeg.end() - 2, jpeg.end()), Bytes({0xFF, 0xD9})) << size.width() << " " << index;
            const QSize side = QImage::fromData(jpeg, "jpeg").size();
            EXPECT_EQ(std::max(side.width(), side.height()), kThumbnailSides[index]);
        }
    }
}

TEST(Pictures, ACopyInWipedMemoryIsTheSamePictureAndTheOldPixelsGo)
{
    const QImage::Format formats[] = {QImage::Format_RGB32,      QImage::Format_ARGB32,
                                      QImage::Format_Grayscale8, QImage::Format_Indexed8,
                                      QImage::Format_Mono,       QImage::Format_RGB888};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(format);
        // An odd width, so that lines have padding.
        QImage made(7, 3, format);
        if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono)
            made.setColorTable({qRgb(9, 8, 7), qRgb(200, 100, 0)});
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                made.setPixel(x, y, made.colorCount() ? (x + y) % 2 : qRgb(30 * x, 60 * y, 5));
        // Held in memory of the test's own, where the wiping shows.
        std::vector<uchar> memory(made.constBits(), made.constBits() + made.sizeInBytes());
        QImage given(memory.data(), made.width(), made.height(), made.bytesPerLine(), format);
        given.setColorTable(made.colorTable());

        QImage shared = given;
        EXPECT_EQ(Wiped(given), made);
        EXPECT_EQ(shared, made);
        shared = {};
        EXPECT_EQ(Wiped(std::move(given)), made);
        EXPECT_TRUE(IsAllZero(memory));
    }
}

TEST(Pictures, ArePutUprightAsTheirFilesSay)
{
    QImage corners(64, 32, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int quarter = 0; quarter < 4; ++quarter)
        QPainter(&corners).fillRect(quarter % 2 * 32, quarter / 2 * 16, 32, 16, colours[quarter]);
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <
               60;
    };
    QBuffer plain;
    ASSERT_TRUE(corners.save(&plain, "jpeg", 100));
    for (char orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(int(orientation));
        // An Exif block with nothing but the orientation, after the start of image.
        const char exif[] = {'\xFF', '\xE1', 0, 34, 'E', 'x',         'i', 'f', 0, 0,    'M', 'M',
                             0,      42,     0, 0,  0,   8,           0,   1,   1, 0x12, 0,   3,
                             0,      0,      0, 1,  0,   orientation, 0,   0,   0, 0,    0,   0};
        const QByteArray file = QByteArray(plain.data()).insert(2, exif, sizeof exif);
        // Qt's own reader says what upright is.
        QBuffer written;
        written.setData(file);
        QImageReader reader(&written, "jpeg");
        reader.setAutoTransform(true);
        const QImage upright = reader.read();
        ASSERT_EQ(upright.width() == 32, orientation >= 5);

        const QImage decoded = DecodePicture("a.jpg", ToSecretBytes(AsBytes(file.toStdString())));
        ASSERT_EQ(decoded.size(), upright.size());
        for (const QPoint point : {QPoint(8, 4), QPoint(decoded.width() - 8, decoded.height() - 8)})
            EXPECT_TRUE(near(decoded.pixel(point), upright.pixel(point))) << point.x() << "," << point.y();
    }
}

} // namespace
} // namespace test
