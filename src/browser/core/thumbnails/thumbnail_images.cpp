#include "browser/core/thumbnails/thumbnail_images.h"

#include "base/path.h"
#include "browser/core/thumbnails/psd_reader.h"
#include "browser/core/thumbnails/wiped_image.h"
#include "ui/stream_device.h"

#include <QImageReader>
#include <QPainter>

#include <set>

#include <webp/decode.h>

namespace velkarn::browser {
namespace {

bool IsTooLarge(QSize size)
{
    return static_cast<std::uint64_t>(size.width()) * size.height() > kMostPixels;
}

QSize FitInto(QSize size, int side)
{
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
}

QImage DecodeWebp(ByteView data)
{
    QSize size;
    if (!WebPGetInfo(data.data(), data.size(), &size.rwidth(), &size.rheight()) || IsTooLarge(size))
        return {};
    QImage image = WipedImage(size, QImage::Format_RGBA8888);
    const bool decoded =
        !image.isNull() && WebPDecodeRGBAInto(data.data(), data.size(), image.bits(), image.sizeInBytes(),
                                              int(image.bytesPerLine()));
    return decoded ? image : QImage();
}

QImage DecodeCommonFormat(SecretBytes data)
{
    xsimplestream stream(std::move(data));
    // Only these decoders ever see a stored file, whatever it claims to be.
    for (const char* format : {"jpeg", "png", "gif", "bmp", "tiff", "ico"}) {
        stream.seek(0);
        StreamDevice device(stream);
        QImageReader reader(&device, format);
        reader.setAutoDetectImageFormat(false);
        if (!reader.canRead())
            continue;
        const QSize size = reader.size();
        if (size.isEmpty() || IsTooLarge(size))
            return {};
        // A JPEG decodes several times faster straight to a smaller size.
        const QSize ample = FitInto(size, 2 * kThumbnailSides.back());
        if (reader.format() == "jpeg" && ample.width() < size.width())
            reader.setScaledSize(ample);
        // Turned here rather than by the reader, which would drop the picture as read without wiping it.
        reader.setAutoTransform(false);
        QImage read = Wiped(reader.read());
        const QImageIOHandler::Transformations turn = reader.transformation();
        return Transformed(std::move(read), turn);
    }
    return {};
}

} // namespace

bool IsPictureName(const xstring& name)
{
    static const std::set<xstring_nocase> kExtensions = {u"jpg", u"jpeg", u"png", u"gif",  u"bmp",
                                                         u"ico", u"psd",  u"tif", u"tiff", u"webp"};
    return kExtensions.contains(GetFileExt(name));
}

QImage DecodePicture(const xstring& name, SecretBytes data)
{
    const xstring_nocase extension = GetFileExt(name);
    if (extension == u"psd")
        return ReadPsd(data);
    return extension == u"webp" ? DecodeWebp(data) : DecodeCommonFormat(std::move(data));
}

std::optional<Thumbnails> MakeThumbnails(const QImage& picture, int jpeg_quality)
{
    if (picture.isNull())
        return std::nullopt;
    Thumbnails thumbnails;
    QImage scaled = picture;
    for (std::size_t index = thumbnails.size(); index-- > 0;) {
        const QSize size = FitInto(picture.size(), kThumbnailSides[index]);
        scaled = Wiped(scaled.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QImage opaque = WipedImage(size, QImage::Format_RGB32);
        if (opaque.isNull())
            return std::nullopt;
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, scaled);
        // The encoder's output is the picture too, so it goes where it is wiped when freed.
        xstream jpeg;
        StreamDevice device(jpeg);
        if (!opaque.save(&device, "jpeg", jpeg_quality))
            return std::nullopt;
        thumbnails[index].resize(jpeg.size());
        jpeg.seek(0);
        jpeg.read(thumbnails[index]);
    }
    return thumbnails;
}

} // namespace velkarn::browser
