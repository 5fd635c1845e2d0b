#pragma once

#include "browser/core/encrypted_object.h"
#include "browser/core/thumbnails/thumbnailer.h"

#include <QCache>
#include <QIcon>
#include <QObject>

#include <unordered_map>

namespace velkarn::browser {

/// The thumbnails of one view. It knows files by the engine's objects,
/// which outlive every move and delete and are new once a file is replaced.
class ThumbnailCache final : QObject, CThumbnailer::Client {
public:
    /// `on_arrival` is called on the GUI thread.
    ThumbnailCache(CThumbnailer& thumbnailer, std::function<void()> on_arrival);
    ~ThumbnailCache() override;

    /// The picture, centred in a square of one of kThumbnailSides. Null while there is none; the first call
    /// for a file has it made.
    QIcon Get(const CEncryptedFile& file, int side);
    /// Drops the requests that still wait; the next Get renews them.
    void DropWaiting();
    /// Also waits for the file in hand. Call it before the storage closes.
    void CancelThumbnails();

private:
    void OnThumbnailsMade(const IEncryptedFile& file, Thumbnails thumbnails) override;
    const Thumbnails* Examine(const CEncryptedFile& file);

    CThumbnailer& thumbnailer_;
    const std::function<void()> on_arrival_;
    /// Empty images for a file that waits, or that has no picture.
    std::unordered_map<const IEncryptedFile*, Thumbnails> examined_;
    QCache<std::pair<const IEncryptedFile*, int>, QIcon> decoded_;
};

} // namespace velkarn::browser
