#include "browser/core/thumbnails/thumbnail_cache.h"

#include "base/error.h"
#include "browser/core/thumbnails/thumbnail_icon.h"
#include "browser/core/thumbnails/thumbnail_images.h"
#include "browser/core/thumbnails/wiped_image.h"
#include "ui/runner.h"

#include <QPainter>

#include <algorithm>

namespace velkarn::browser {
namespace {

/// 256 of the largest size.
constexpr int kDecodedPixels = 256 * 256 * 256;

QIcon Render(const SecretBytes& jpeg, int side)
{
    const QImage image = Wiped(QImage::fromData(jpeg, "jpeg"));
    QImage picture = WipedImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || picture.isNull())
        return {};
    QPainter(&picture).drawImage(0, 0, image);
    // In the format of the screen, so that the pixmap shares these pixels rather than copy them.
    return ThumbnailIcon(QPixmap::fromImage(picture, Qt::NoOpaqueDetection), side);
}

} // namespace

ThumbnailCache::ThumbnailCache(CThumbnailer& thumbnailer, std::function<void()> on_arrival)
    : thumbnailer_(thumbnailer), on_arrival_(std::move(on_arrival)), decoded_(kDecodedPixels)
{}

ThumbnailCache::~ThumbnailCache()
{
    CancelThumbnails();
}

void ThumbnailCache::CancelThumbnails()
{
    DropWaiting();
    thumbnailer_.WaitUntilIdle(*this);
}

void ThumbnailCache::DropWaiting()
{
    for (const IEncryptedFile* file : thumbnailer_.Withdraw(*this))
        examined_.erase(file);
}

QIcon ThumbnailCache::Get(const CEncryptedFile& file, int side)
{
    const std::pair<const IEncryptedFile*, int> key{&file.engine_file(), side};
    if (const QIcon* known = decoded_.object(key))
        return *known;
    const std::size_t index = std::ranges::find(kThumbnailSides, side) - kThumbnailSides.begin();
    const Thumbnails* thumbnails = index < kThumbnailSides.size() ? Examine(file) : nullptr;
    if (!thumbnails || (*thumbnails)[index].empty())
        return {};
    const QIcon icon = Render((*thumbnails)[index], side);
    decoded_.insert(key, new QIcon(icon), side * side);
    return icon;
}

const Thumbnails* ThumbnailCache::Examine(const CEncryptedFile& file)
{
    const IEncryptedFile& stored = file.engine_file();
    if (const auto known = examined_.find(&stored); known != examined_.end())
        return &known->second;
    // A long call has the engine to itself.
    if (IsBusy())
        return nullptr;

    Thumbnails& thumbnails = examined_[&stored];
    try {
        thumbnails = stored.GetThumbnails();
    } catch (const generic_error&) {
        return nullptr;
    }
    if (thumbnails == Thumbnails() && IsPictureName(file.name()))
        thumbnailer_.Request(*this, stored, file.name());
    return &thumbnails;
}

void ThumbnailCache::OnThumbnailsMade(const IEncryptedFile& file, Thumbnails thumbnails)
{
    PostToGui(this, [this, key = &file, made = std::move(thumbnails)] {
        examined_[key] = made;
        on_arrival_();
    });
}

} // namespace velkarn::browser
