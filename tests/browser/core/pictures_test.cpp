#include "browser/core/thumbnails/psd_reader.h"
#include "browser/core/thumbnails/thumbnail_images.h"

#include <QBuffer>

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
            const Bytes& jpeg = thumbnails[index];
            ASSERT_GE(jpeg.size(), 4u);
            EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 2), Bytes({0xFF, 0xD8}));
            EXPECT_EQ(Bytes(jpeg.end() - 2, jpeg.end()), Bytes({0xFF, 0xD9})) << size.width() << " " << index;
            const QSize side = QImage::fromData(jpeg, "jpeg").size();
            EXPECT_EQ(std::max(side.width(), side.height()), kThumbnailSides[index]);
        }
    }
}

} // namespace
} // namespace test
