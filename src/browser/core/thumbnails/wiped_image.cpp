#include "browser/core/thumbnails/wiped_image.h"

#include "base/bytes.h"

#include <QTransform>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace velkarn::browser {
namespace {

void Release(void* block)
{
    delete static_cast<SecretBytes*>(block);
}

} // namespace

QImage WipedImage(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    // Lines start on 32-bit boundaries, as in the images that Qt allocates.
    const qsizetype bits = qsizetype{size.width()} * QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype line = (bits + 31) / 32 * 4;
    try {
        auto block = std::make_unique<SecretBytes>(line * size.height());
        QImage image(block->data(), size.width(), size.height(), line, format, Release, block.get());
        if (!image.isNull())
            block.release();
        return image;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QImage Wiped(QImage picture)
{
    QImage wiped = WipedImage(picture.size(), picture.format());
    if (!wiped.isNull()) {
        wiped.setColorTable(picture.colorTable());
        const qsizetype line = std::min(wiped.bytesPerLine(), picture.bytesPerLine());
        for (int row = 0; row < picture.height(); ++row)
            std::memcpy(wiped.scanLine(row), picture.constScanLine(row), line);
    }
    if (picture.isDetached())
        Wipe(picture.bits(), picture.sizeInBytes());
    return wiped;
}

QImage Transformed(QImage picture, QImageIOHandler::Transformations transformation)
{
    const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
    // Mirrored in place, since nothing else holds the picture.
    if (mirror || flip)
        picture = std::move(picture).mirrored(mirror, flip);
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        picture = Wiped(picture.transformed(QTransform().rotate(90)));
    return picture;
}

} // namespace velkarn::browser
