#pragma once

#include <QIcon>
#include <QPixmap>

namespace velkarn::browser {

/// A thumbnail as the views show it, centred in a square of `side` pixels. An icon made from a pixmap keeps
/// tinted, greyed and scaled copies of it in a cache that is never wiped; this one draws each state straight
/// from `picture`, and a pixmap asked of it is in memory that is wiped.
QIcon ThumbnailIcon(const QPixmap& picture, int side);

} // namespace velkarn::browser
