#pragma once

#include "dataset/editor/selection_rules.h"

#include <QIcon>

namespace velkarn::dastrel {

inline constexpr int kMarkSize = 16;

/// The same state always gives the same icon, with the same cacheKey.
QIcon MarkIcon(SelectionState state);
/// Takes the room of a mark and shows nothing.
QIcon BlankMarkIcon();

} // namespace velkarn::dastrel
