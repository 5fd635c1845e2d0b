#pragma once

#include "base/xstring.h"

#include <QPoint>

#include <functional>

class QWidget;

namespace velkarn::browser {

inline constexpr Qt::DropActions kDiskDragActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

/// Files dropped on the viewport are copied, moved or linked into the folder at that point; an empty folder
/// takes none. The right button brings up "dropMenu", which also offers Pellam's verbs.
void AcceptDropsOnDisk(QWidget* viewport, std::function<xstring(const QPoint& point)> folder_at);

} // namespace velkarn::browser
