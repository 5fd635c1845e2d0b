#include "browser/core/thumbnails/thumbnail_cache.h"

#include "base/error.h"
#include "browser/core/thumbnails/thumbnail_images.h"
#include "browser/core/thumbnails/wiped_image.h"
#include "ui/runner.h"

#include <QPainter>

#include <algorithm>

namespace velkarn::browser {
namespace {

/// 256 of the largest size.
constexpr int kDecodedPixels = 256 * 256 * 256;

QPixmap Render(const SecretBytes& jpeg, int side)
{
    const QImage image = Wiped(QImage::fromData(jpeg, "jpeg"));
    QImage square = WipedImage({side, side}, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || square.isNull())
        return {};
    square.fill(Qt::transparent);
    QPainter(&square).drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
    // In the format of the screen, so that the pixmap shares these pixels rather than copy them.
    return QPixmap::fromImage(square, Qt::NoOpaqueDetection);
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

QPixmap ThumbnailCache::Get(const CEncryptedFile& file, int side)
{
    const std::pair<const IEncryptedFile*, int> key{&file.engine_file(), side};
    if (const QPixmap* known = decoded_.object(key))
        return *known;
    const std::size_t index = std::ranges::find(kThumbnailSides, side) - kThumbnailSides.begin();
    const Thumbnails* thumbnails = index < kThumbnailSides.size() ? Examine(file) : nullptr;
    if (!thumbnails || (*thumbnails)[index].empty())
        return {};
    const QPixmap square = Render((*thumbnails)[index], side);
    decoded_.insert(key, new QPixmap(square), side * side);
    return square;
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
