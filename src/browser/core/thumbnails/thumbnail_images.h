#pragma once

#include "components/storage_items.h"

#include <QImage>

#include <optional>

namespace velkarn::browser {

/// The longer sides of the three Thumbnails.
inline constexpr std::array<int, 3> kThumbnailSides = {64, 128, 256};

/// Whether a file of this name is worth trying.
bool IsPictureName(const xstring& name);
/// Null when the data are damaged, too large or of a format without a decoder.
QImage DecodePicture(const xstring& name, SecretBytes data);
/// Nothing for a null picture.
std::optional<Thumbnails> MakeThumbnails(const QImage& picture, int jpeg_quality);

} // namespace velkarn::browser
