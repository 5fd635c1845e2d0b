#pragma once

#include <QImage>
#include <QImageIOHandler>

/// The pixels of a decrypted picture are the file's contents too. These images keep them in memory that is
/// overwritten when the last image that shares it goes, whoever holds it then.
namespace velkarn::browser {

/// Blank; null when it cannot be had.
QImage WipedImage(QSize size, QImage::Format format);
/// The picture in such memory. The pixels it had are overwritten, unless another image still shares them.
QImage Wiped(QImage picture);
/// Turned the way that the file asks. The picture is in such memory, and no other image shares it.
QImage Transformed(QImage picture, QImageIOHandler::Transformations transformation);

} // namespace velkarn::browser
